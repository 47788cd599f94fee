#include "clientQt/Prompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include "qvEngine/Log.h"
#include "qvEngine/Prompt.h"

namespace clientQt {
namespace {

QuestionHook& CurrentQuestionHook() {
    static QuestionHook hook;
    return hook;
}

void ShowInformationBox(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Information, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

EAnswer AskWithBox(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok | QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok ? EAnswer::kOk : EAnswer::kCancel;
}

// Qt's own Chinese texts (Debian's qt6-translations-l10n), so that the standard buttons read
// "确定" and "取消". Loaded once; without the file the boxes keep Qt's English texts.
void InstallChineseButtons() {
    static QTranslator* translator = nullptr;
    if (translator != nullptr || QCoreApplication::instance() == nullptr) {
        return;
    }
    translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        QCoreApplication::installTranslator(translator);
    } else {
        qvEngine::CLog::instance()->Report("[Client ] [Qt 中文翻译不可用: %s]",
                                           folder.toLocal8Bit().constData());
    }
}

OpenFileHook& CurrentOpenFileHook() {
    static OpenFileHook hook;
    return hook;
}

// "Name (*.a;*.b)|*.a;*.b|Other|*.c||" becomes Qt's "Name (*.a *.b);;Other (*.c)".
QString QtFilter(const std::string& windowsFilter) {
    const QStringList parts =
        QString::fromStdString(windowsFilter).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
        QString name = parts[k];
        const qsizetype open = name.indexOf(QLatin1Char('('));
        if (open >= 0) {
            name = name.left(open).trimmed();
        }
        QString patterns = parts[k + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace

void InstallMessageBoxes() {
    InstallChineseButtons();
    qvEngine::SetPromptHook(ShowInformationBox);
    SetQuestionHook(AskWithBox);
}

QuestionHook SetQuestionHook(QuestionHook hook) {
    QuestionHook previous = std::move(CurrentQuestionHook());
    CurrentQuestionHook() = std::move(hook);
    return previous;
}

EAnswer AskQuestion(const std::string& text, const std::string& caption) {
    const QuestionHook& hook = CurrentQuestionHook();
    if (hook) {
        return hook(text, caption);
    }
    qvEngine::CLog::instance()->Report("[Prompt ] [%s] [%s] [取消]", caption.c_str(), text.c_str());
    return EAnswer::kCancel;
}

}  // namespace clientQt

namespace clientQt {

OpenFileHook SetOpenFileHook(OpenFileHook hook) {
    OpenFileHook previous = std::move(CurrentOpenFileHook());
    CurrentOpenFileHook() = std::move(hook);
    return previous;
}

std::string ChooseOpenFile(QWidget* parent, const std::string& filter) {
    const OpenFileHook& hook = CurrentOpenFileHook();
    if (hook) {
        return hook(filter);
    }
    return QFileDialog::getOpenFileName(parent, QString(), QString(), QtFilter(filter))
        .toStdString();
}

}  // namespace clientQt
