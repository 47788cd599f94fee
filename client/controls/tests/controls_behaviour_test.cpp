// The drop-down's behaviour, missing pictures, the picture cache, source rectangles, check-box
// state indices and the edit's margins.
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include "ControlsFixture.h"
#include "clientControls/BmpCheckBox.h"
#include "clientControls/ListContainer.h"
#include "clientControls/PngButton.h"
#include "clientControls/PngComboBox.h"
#include "clientControls/PngEdit.h"
#include "clientControls/PngStatic.h"
#include "clientQt/Fonts.h"

using namespace controlsTest;

namespace {

// A picture of the given size in a scratch folder.
QString WritePicture(const QTemporaryDir& dir, const QString& name, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30, 180));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

}  // namespace

TEST(DropDown, RowsFollowTheItemCount) {
    Dialog dialog(270, 50);
    CPngComboBox* combo = CPngComboBox::Create(QRect(8, 4, 254, 36), &dialog, ComboImages());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->DropDown(), nullptr);  // created by the first item
    const int heights[] = {36, 72, 108, 144, 144, 144};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(combo->AddString(QString("Item %1").arg(i)), i);
        EXPECT_EQ(combo->DropDown()->height(), heights[i]) << i + 1 << " items";
        EXPECT_EQ(combo->DropDown()->List()->height(), heights[i] - 2);
    }
    EXPECT_EQ(combo->DropDown()->width(), 212);
    // Six items in four rows: the list scrolls.
    CListboBox* list = combo->DropDown()->List();
    combo->DropDown()->show();
    QApplication::processEvents();
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    list->scrollToBottom();
    EXPECT_NE(list->itemAt(QPoint(30, 10)), list->item(0));
    combo->DropDown()->hide();
    combo->SetCurSel(4);
    EXPECT_EQ(combo->Text(), "Item 4");
    combo->SetCurSel(9);
    EXPECT_EQ(combo->Text(), "");
    // The up-arrow sits right-aligned at x 179, centred on y 18.
    EXPECT_EQ(combo->DropDown()->UpArrowRect(), QRect(167, 14, 12, 8));
}

TEST(DropDown, ClickOnAnItemSetsTheTextAndCloses) {
    Dialog dialog(270, 50);
    dialog.show();
    CPngComboBox* combo = CPngComboBox::Create(QRect(8, 4, 254, 36), &dialog, ComboImages());
    ASSERT_NE(combo, nullptr);
    for (const char* text : {"标准界面", "Second", "Third"}) {
        combo->AddString(text);
    }
    Mouse(combo, QEvent::MouseButtonPress);
    Mouse(combo, QEvent::MouseButtonRelease);
    CListContainer* drop = combo->DropDown();
    ASSERT_TRUE(drop->isVisible());
    EXPECT_EQ(drop->pos(), combo->mapToGlobal(QPoint(40, 0)));
    CListboBox* list = drop->List();
    const QPoint second = list->visualItemRect(list->item(1)).center();
    QMouseEvent move(QEvent::MouseMove, QPointF(second), list->viewport()->mapToGlobal(second),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    Mouse(list->viewport(), QEvent::MouseButtonRelease, second);
    EXPECT_EQ(combo->Text(), "Second");
    EXPECT_FALSE(drop->isVisible());
    // A second click on the combo box opens it; another closes it.
    Mouse(combo, QEvent::MouseButtonRelease);
    EXPECT_TRUE(drop->isVisible());
    Mouse(combo, QEvent::MouseButtonRelease);
    EXPECT_FALSE(drop->isVisible());
    dialog.hide();
}

TEST(DropDown, AnyKeyCloses) {
    Dialog dialog(270, 50);
    dialog.show();
    CPngComboBox* combo = CPngComboBox::Create(QRect(8, 4, 254, 36), &dialog, ComboImages());
    ASSERT_NE(combo, nullptr);
    combo->AddString("One");
    combo->AddString("Two");
    for (int key : {Qt::Key_A, Qt::Key_Down, Qt::Key_Escape, Qt::Key_Return}) {
        Mouse(combo, QEvent::MouseButtonRelease);
        ASSERT_TRUE(combo->DropDown()->isVisible());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(combo->DropDown()->List(), &press);
        EXPECT_FALSE(combo->DropDown()->isVisible()) << key;
    }
    EXPECT_EQ(combo->Text(), "");  // keys choose nothing
    dialog.hide();
}

TEST(DropDown, MissingPicturesCreateNothing) {
    Dialog dialog(270, 50);
    // The icon, the frame and the normal arrow are required; the focus frame is not.
    struct {
        int missing;
        bool created;
    } const cases[] = {{0, false}, {2, false}, {3, false}, {1, true}};
    for (const auto& c : cases) {
        QStringList images = ComboImages();
        images[c.missing] = Qpz("no such picture.png");
        EXPECT_EQ(CPngComboBox::Create(QRect(8, 4, 254, 36), &dialog, images) != nullptr, c.created)
            << "missing " << c.missing;
    }
    // A missing head or up-arrow leaves the combo box without a drop-down.
    for (int missing : {6, 9}) {
        QStringList images = ComboImages();
        images[missing] = Qpz("no such picture.png");
        CPngComboBox* combo = CPngComboBox::Create(QRect(8, 4, 254, 36), &dialog, images);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->AddString("One"), -1) << missing;
        EXPECT_EQ(combo->DropDown(), nullptr);
    }
}

TEST(MissingPicture, LeavesItsPartUnpainted) {
    for (bool cache : {true, false}) {
        clientControls::SetPictureCache(cache);
        Dialog empty(300, 70);
        Dialog dialog(300, 70);
        auto* button = new CPngButton(&dialog);
        button->setGeometry(6, 6, 272, 58);
        const QString missing = Qpz("no such picture.png");
        button->SetImages(missing, missing, missing, missing);
        auto* edit = new CPngEdit(&dialog);
        edit->setGeometry(6, 6, 254, 36);
        edit->SetImages(missing, missing, missing);
        EXPECT_EQ(DifferentShare(Shot(&dialog), Shot(&empty)), 0) << "cache " << cache;
        // A picture that appears later is drawn: a missing file is never cached.
        QTemporaryDir dir;
        const QString later = dir.filePath("later.png");
        button->SetImages(later, later, later, later);
        EXPECT_EQ(DifferentShare(Shot(&dialog), Shot(&empty)), 0);
        WritePicture(dir, "later.png", QSize(20, 20));
        EXPECT_GT(DifferentShare(Shot(&dialog), Shot(&empty)), 0.5) << "cache " << cache;
    }
    clientControls::SetPictureCache(true);
}

TEST(PngStatic, SourceRectangles) {
    CPngStatic avatar;
    const struct {
        int index;
        QRect source;
    } cases[] = {{0, QRect(0, 0, 78, 78)},
                 {7, QRect(546, 0, 78, 78)},
                 {8, QRect(0, 78, 78, 78)},
                 {23, QRect(546, 156, 78, 78)}};
    for (const auto& c : cases) {
        avatar.SetAvatarIndex(c.index);
        EXPECT_EQ(avatar.SourceRect(QSize(624, 234)), c.source) << c.index;
    }
    EXPECT_TRUE(avatar.ImagePath().endsWith("/skin/Common/头像选择.png"));
    avatar.SetMode(CPngStatic::kBackground);
    EXPECT_EQ(avatar.SourceRect(QSize(400, 300)), QRect(0, 0, 400, 300));
    EXPECT_TRUE(avatar.ImagePath().endsWith("/skin/Common/向导背景.png"));
}

TEST(CheckBox, StateIndexAndStripCell) {
    Dialog dialog(200, 40);
    // checked, enabled, hovered, pressed -> state, strip cell x
    const struct {
        bool checked, enabled, hover, pressed;
        int state, cell;
    } cases[] = {
        {false, true, false, false, 0, 0}, {false, true, true, false, 1, 17},
        {false, true, true, true, 2, 34},  {false, false, true, true, 6, 51},
        {true, true, false, false, 3, 68}, {true, true, true, false, 4, 85},
        {true, true, true, true, 5, 102},  {true, false, false, false, 7, 119},
        {false, true, false, true, 2, 34},
    };
    for (const auto& c : cases) {
        CBmpCheckBox box(&dialog);
        box.setChecked(c.checked);
        if (c.hover) {
            Enter(&box);
        }
        if (c.pressed) {
            Mouse(&box, QEvent::MouseButtonPress);
        }
        box.setEnabled(c.enabled);
        EXPECT_EQ(box.StateIndex(), c.state);
        EXPECT_EQ(CBmpCheckBox::StripCellX(box.StateIndex()), c.cell);
    }
    // Leaving and releasing bring a hovered, pressed box back to its plain state.
    CBmpCheckBox box(&dialog);
    Enter(&box);
    Mouse(&box, QEvent::MouseButtonPress);
    Mouse(&box, QEvent::MouseButtonRelease, QPoint(-5, -5));
    Leave(&box);
    EXPECT_EQ(box.StateIndex(), 0);
}

TEST(PngEdit, MarginsAndIconRectangle) {
    QTemporaryDir dir;
    const QString frame = WritePicture(dir, "frame.png", QSize(254, 36));
    const struct {
        int icon_width, icon_height;
        QRect icon_rect;
    } cases[] = {{18, 18, QRect(17, 9, 18, 18)},
                 {16, 17, QRect(19, 10, 16, 17)},
                 {59, 20, QRect(-24, 8, 59, 20)},
                 {60, 20, QRect()},
                 {80, 30, QRect()}};
    for (const auto& c : cases) {
        CPngEdit edit;
        EXPECT_EQ(edit.Margin(), 30);
        edit.setGeometry(0, 0, 254, 36);
        const QString icon = WritePicture(dir, QString("icon%1.png").arg(c.icon_width),
                                          QSize(c.icon_width, c.icon_height));
        edit.SetImages(frame, frame, icon);
        EXPECT_EQ(edit.Margin(), 60);
        EXPECT_EQ(edit.IconRect(), c.icon_rect) << c.icon_width;
        edit.SetupTextArea();
        const QFontMetrics metrics(edit.font());
        const int vertical = (36 - metrics.height() - metrics.leading()) / 2;
        EXPECT_EQ(edit.TextArea(), QRect(60, vertical, 254 - 120, 36 - 2 * vertical));
        EXPECT_EQ(edit.textMargins(), QMargins(60, vertical, 60, vertical));
        EXPECT_EQ(edit.font().pixelSize(), 16);
        EXPECT_EQ(edit.font().weight(), 1000);
    }
}

TEST(SkinFont, WeightsOutsideQtsRange) {
    static int warnings = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
            warnings += type == QtWarningMsg ? 1 : 0;
        });
    EXPECT_EQ(clientControls::SkinFont("宋体", 13, 0xFF00).weight(), 1000);
    EXPECT_EQ(clientControls::SkinFont("微软雅黑", 0, 16).weight(), 16);
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(clientControls::SkinFont("宋体", 13, 400).family(), clientQt::MapFontFamily("宋体"));
}
