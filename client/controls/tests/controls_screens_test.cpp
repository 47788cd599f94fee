// Each control's looks in its states, driven by synthetic events, against reference screenshots
// (offscreen platform): one dialog per control with one instance per state side by side.
#include <QPixmap>

#include "ControlsFixture.h"
#include "clientControls/BmpCheckBox.h"
#include "clientControls/ListContainer.h"
#include "clientControls/PngButton.h"
#include "clientControls/PngComboBox.h"
#include "clientControls/PngEdit.h"
#include "clientControls/PngStatic.h"
#include "clientControls/StaticEx.h"

using namespace controlsTest;

TEST(ControlScreens, ButtonStates) {
    Dialog dialog(290 * 4, 70);
    CPngButton* buttons[4];
    for (int i = 0; i < 4; ++i) {
        buttons[i] = new CPngButton(&dialog);
        buttons[i]->SetImages(Qpz("登录按钮.png"), Qpz("登录按钮划过.png"), Qpz("登录按钮按下.png"),
                              Qpz("登录按钮禁用.png"));
        buttons[i]->setGeometry(6 + 290 * i, 6, 272, 58);
    }
    Enter(buttons[1]);
    Enter(buttons[2]);
    Mouse(buttons[2], QEvent::MouseButtonPress);
    buttons[3]->setEnabled(false);
    CompareWithReference(Shot(&dialog), "button-normal-hover-pressed-disabled");
    // Leaving clears hover and press: the pressed button looks normal again.
    Leave(buttons[2]);
    Leave(buttons[1]);
    EXPECT_EQ(buttons[1]->CurrentImage(), Qpz("登录按钮.png"));
    EXPECT_EQ(buttons[2]->CurrentImage(), Qpz("登录按钮.png"));
    const QImage left = Shot(buttons[0]);
    EXPECT_EQ(DifferentShare(Shot(buttons[2]), left), 0);
}

TEST(ControlScreens, EditStates) {
    Dialog dialog(270, 4 * 44);
    CPngEdit* edits[4];
    for (int i = 0; i < 4; ++i) {
        edits[i] = new CPngEdit(&dialog);
        edits[i]->setGeometry(8, 4 + 44 * i, 254, 36);
        edits[i]->SetImages(Qpz("输入框.png"), Qpz("输入框高亮.png"),
                            Qpz(i % 2 == 0 ? "用户名icon.png" : "密码icon.png"));
        edits[i]->SetupTextArea();
    }
    Enter(edits[1]);
    Focus(edits[2], true);
    edits[3]->setText("ZHANG01");
    dialog.show();
    const QImage shot = Shot(&dialog);
    CompareWithReference(shot, "edit-normal-hover-focused-text");
    // The frame's top edge: the focus frame (blue) while hovered or focused, else the plain one.
    const int blue[] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(qBlue(shot.pixel(8 + 120, 4 + 44 * i)) > 200, blue[i] == 1) << i;
    }
    dialog.hide();
}

TEST(ControlScreens, ComboBoxStates) {
    Dialog dialog(270, 4 * 44);
    CPngComboBox* combos[4];
    for (int i = 0; i < 4; ++i) {
        combos[i] = CPngComboBox::Create(QRect(8, 4 + 44 * i, 254, 36), &dialog, ComboImages());
        ASSERT_NE(combos[i], nullptr);
        combos[i]->AddString("标准界面");
        combos[i]->AddString("Second");
        combos[i]->SetCurSel(i % 2);
    }
    Enter(combos[1]);
    Focus(combos[2], true);
    Focus(combos[3], true);
    Mouse(combos[3], QEvent::MouseButtonPress);
    const QImage shot = Shot(&dialog);
    CompareWithReference(shot, "combo-normal-hover-focused-pressed");
    const int blue[] = {0, 1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(qBlue(shot.pixel(8 + 120, 4 + 44 * i)) > 200, blue[i] == 1) << i;
    }
}

TEST(ControlScreens, DropDownRows) {
    // One, two, three and six items: head only; head and tail; head, body and tail; four rows.
    const int counts[] = {1, 2, 3, 6};
    QImage sheet(4 * 220, 150, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::darkGray);
    QPainter painter(&sheet);
    Dialog dialog(270, 50);
    for (int i = 0; i < 4; ++i) {
        CPngComboBox* combo = CPngComboBox::Create(QRect(8, 4, 254, 36), &dialog, ComboImages());
        ASSERT_NE(combo, nullptr);
        for (int item = 0; item < counts[i]; ++item) {
            combo->AddString(QString("Item %1").arg(item));
        }
        combo->DropDown()->List()->setCurrentRow(0);
        painter.drawPixmap(220 * i, 0, combo->DropDown()->grab());
        delete combo;
    }
    painter.end();
    CompareWithReference(sheet, "dropdown-1-2-3-6-items");
}

TEST(ControlScreens, CheckBoxStripAndPictureModes) {
    Dialog dialog(2 * 130, 8 * 22 + 2 * 22);
    const QPixmap strip(Skin("Common/strip108.png"));
    ASSERT_FALSE(strip.isNull());
    // Strip mode, both columns: unchecked and checked in states normal, hover, pressed, disabled.
    for (int checked = 0; checked < 2; ++checked) {
        for (int state = 0; state < 4; ++state) {
            auto* box = new CBmpCheckBox(&dialog);
            box->SetStrip(strip);
            box->setText("记住账户");
            box->SetHoverTextColor(QColor(255, 200, 0));
            box->setGeometry(4 + 130 * checked, 4 + 22 * state, 120, 20);
            box->setChecked(checked == 1);
            if (state >= 1 && state <= 2) {
                Enter(box);
            }
            if (state == 2) {
                Mouse(box, QEvent::MouseButtonPress);
            }
            box->setEnabled(state != 3);
        }
    }
    // Picture mode: unchecked and checked.
    for (int checked = 0; checked < 2; ++checked) {
        auto* box = new CBmpCheckBox(&dialog);
        box->SetImages(Qpz("勾选框.png"), Qpz("勾选框选中.png"));
        box->setText("记住账户");
        box->setChecked(checked == 1);
        box->setGeometry(4 + 130 * checked, 4 + 22 * 5, 120, 16);
    }
    CompareWithReference(Shot(&dialog), "checkbox-strip-states-and-pictures");
}

TEST(ControlScreens, StaticsAndPictures) {
    Dialog dialog(5 * 84 + 8, 84 + 30);
    const int avatars[] = {0, 7, 8, 23};
    for (int i = 0; i < 4; ++i) {
        auto* avatar = new CPngStatic(&dialog);
        avatar->SetAvatarIndex(avatars[i]);
        avatar->setGeometry(4 + 84 * i, 4, 78, 78);
    }
    auto* background = new CPngStatic(&dialog);
    background->SetMode(CPngStatic::kBackground);
    background->setGeometry(4 + 84 * 4, 4, 78, 78);
    auto* text = new CStaticEx(&dialog);
    text->setGeometry(4, 88, 300, 22);
    text->setStyleSheet("color: white");
    text->SetWindowText("old text");
    text->SetWindowText("正在连接服务器");
    CompareWithReference(Shot(&dialog), "static-avatars-0-7-8-23-background-text");
}
