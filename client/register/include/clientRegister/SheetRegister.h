// The account-opening wizard: a sheet of two pages (the mobile number and its SMS code, then the
// person's details and the registration) with the wizard's buttons Back, Next, Finish ("注册") and
// Cancel, and the wizard's background picture beside page 1.
#pragma once

#include <QDialog>
#include <QString>

class CPngStatic;
class QPushButton;
class QStackedWidget;

namespace clientRegister {

class IRegisterBackend;
class CPageForTypeChoose;
class CPageRegister;

// The wizard buttons a page enables.
enum EWizardButtons : int { kWizBack = 1, kWizNext = 2, kWizFinish = 4 };

inline constexpr char kSheetCaption[] = "注册账号";
inline constexpr int kBackgroundId = 3001;

class CSheetRegister : public QDialog {
public:
    explicit CSheetRegister(IRegisterBackend& backend, QWidget* parent = nullptr);
    ~CSheetRegister() override;

    // The caller's wizard flag: the sheet runs as a wizard (its only mode here).
    void SetWizardMode() { wizard_ = true; }
    bool WizardMode() const { return wizard_; }

    // The buttons of the active page: Back and Next enabled by the flags; with kWizFinish the
    // Finish button stands (enabled) in Next's place.
    void SetWizButtons(int flags);
    // The buttons as a click on them: the active page decides.
    void PressNext();
    void PressBack();
    void PressFinish();

    // 0 page 1, 1 page 2.
    int ActiveIndex() const;
    CPageForTypeChoose* PageForTypeChoose() const { return page1_; }
    CPageRegister* PageRegister() const { return page2_; }
    CPngStatic* Background() const { return background_; }
    QPushButton* BackButton() const { return back_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* FinishButton() const { return finish_; }
    QPushButton* CancelButton() const { return cancel_; }
    const QString& CaptionText() const { return caption_; }

private:
    void SetActive(int index);

    QString caption_ = QString::fromUtf8(kSheetCaption);
    bool wizard_ = false;
    QStackedWidget* pages_ = nullptr;
    CPageForTypeChoose* page1_ = nullptr;
    CPageRegister* page2_ = nullptr;
    CPngStatic* background_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* finish_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace clientRegister
