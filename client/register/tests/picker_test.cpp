// The avatar picker: its tiles, the scroll bar with its toggle, the wheel by rows (whole and
// fractional notches), the hover frame and the chosen avatar.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "RegisterFixture.h"
#include "clientControls/PngStatic.h"
#include "clientRegister/DlgChoosePicture.h"

namespace {

using clientRegister::CDlgChoosePicture;

class Picker : public registerTest::PromptHooks {
protected:
    Picker() : picker(http, QPoint(40, 30)) { picker.setAttribute(Qt::WA_DontShowOnScreen); }
    // The avatar each tile shows.
    std::vector<int> Shown() const {
        std::vector<int> shown;
        for (int i = 0; i < clientRegister::kPickerTiles; ++i) {
            const QRect source = picker.Tile(i)->SourceRect(QSize(624, 234));
            shown.push_back(source.y() / 78 * 8 + source.x() / 78);
        }
        return shown;
    }
    registerTest::RecordingRegister http;
    CDlgChoosePicture picker;
};

TEST_F(Picker, SixteenTilesInFourRowsBesideTheScrollBar) {
    const QRect expected[] = {QRect(10, 10, 78, 78), QRect(98, 10, 78, 78), QRect(274, 10, 78, 78),
                              QRect(10, 98, 78, 78), QRect(274, 274, 78, 78)};
    const int tiles[] = {0, 1, 3, 4, 15};
    for (size_t k = 0; k < std::size(tiles); ++k) {
        EXPECT_EQ(CDlgChoosePicture::TileRect(tiles[k]), expected[k]) << tiles[k];
        EXPECT_EQ(picker.Tile(tiles[k])->geometry(), expected[k]) << tiles[k];
    }
    EXPECT_EQ(picker.ScrollBar()->geometry(), QRect(372, 10, 20, 342));
    EXPECT_EQ(picker.ScrollBar()->minimum(), 1);
    EXPECT_EQ(picker.ScrollBar()->maximum(), 3);
    EXPECT_EQ(picker.ScrollPosition(), 1);
    EXPECT_EQ(picker.windowTitle().toStdString(), "头像选取");
    EXPECT_EQ(picker.pos(), QPoint(40, 30));
    std::vector<int> first(16);
    for (int i = 0; i < 16; ++i) {
        first[i] = i;
    }
    EXPECT_EQ(Shown(), first);
}

TEST_F(Picker, EveryOtherScrollNotificationActsAndTheViewStaysWithinAvatars0To23) {
    using namespace clientRegister;
    struct SStep {
        int Code;
        int Position;
        int First;  // the view's first avatar afterwards
    };
    // A click brings a line notification, then an end-of-scroll one (which finds the toggle off).
    const SStep steps[] = {
        {kLineDown, 0, 4},   {kEndScroll, 0, 4},  {kLineDown, 0, 8},      {kEndScroll, 0, 8},
        {kLineDown, 0, 8},   {kEndScroll, 0, 8},  {kLineUp, 0, 4},        {kEndScroll, 0, 4},
        {kThumbTrack, 1, 0}, {kThumbTrack, 3, 0}, {kThumbPosition, 3, 8}, {kEndScroll, 0, 8},
        {kLineUp, 0, 4},     {kLineUp, 0, 4},     {kLineUp, 0, 0},        {kEndScroll, 0, 0},
        {kLineUp, 0, 0},
    };
    for (size_t k = 0; k < std::size(steps); ++k) {
        picker.OnVScroll(steps[k].Code, steps[k].Position);
        EXPECT_EQ(picker.FirstIndex(), steps[k].First) << "step " << k;
        EXPECT_EQ(picker.ScrollPosition(), steps[k].First / 4 + 1) << "step " << k;
    }
    picker.OnVScroll(kEndScroll, 0);  // the toggle is set again
    picker.OnVScroll(kLineDown, 0);
    std::vector<int> shown(16);
    for (int i = 0; i < 16; ++i) {
        shown[i] = i + 4;
    }
    EXPECT_EQ(Shown(), shown);
}

TEST_F(Picker, TheWheelMovesByWholeRowsAndAddsUpFractionalNotches) {
    struct SCase {
        std::vector<int> Deltas;
        std::vector<int> Firsts;  // after each delta
    };
    const SCase cases[] = {
        {{-120, -120, -120}, {4, 8, 8}},
        {{-240, 120, 360}, {8, 4, 0}},
        {{-60, -60}, {0, 4}},  // half notches of a touchpad
        {{-30, -30, -30, -29, -1}, {0, 0, 0, 0, 4}},
        {{-90, 60, -90}, {0, 0, 4}},  // turned back part of the way
        {{119, -238}, {0, 0}},        // one short of a notch either way
        {{-480}, {8}},
    };
    for (const SCase& c : cases) {
        CDlgChoosePicture fresh(http, QPoint());
        for (size_t k = 0; k < c.Deltas.size(); ++k) {
            fresh.OnWheel(c.Deltas[k]);
            EXPECT_EQ(fresh.FirstIndex(), c.Firsts[k]) << "delta " << k << " of " << c.Deltas[0];
            EXPECT_EQ(fresh.ScrollPosition(), c.Firsts[k] / 4 + 1);
        }
    }
}

TEST_F(Picker, TheHoverTileFollowsThePointerAndAClickChoosesTheShownAvatar) {
    EXPECT_EQ(picker.HoverTile(), -1);
    picker.OnMouseMove(CDlgChoosePicture::TileRect(5).center());
    EXPECT_EQ(picker.HoverTile(), 5);
    picker.OnMouseMove(QPoint(93, 50));  // between tiles: the hover tile stays
    EXPECT_EQ(picker.HoverTile(), 5);
    picker.OnMouseMove(CDlgChoosePicture::TileRect(0).topLeft());
    EXPECT_EQ(picker.HoverTile(), 0);

    picker.OnLButtonDown(QPoint(5, 5));  // outside every tile
    EXPECT_EQ(http.profile, 0);
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    picker.OnWheel(-240);
    picker.OnLButtonDown(CDlgChoosePicture::TileRect(15).bottomRight());
    EXPECT_EQ(http.profile, 23);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
}

}  // namespace
