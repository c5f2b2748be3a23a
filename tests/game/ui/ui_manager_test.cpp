// The HUD: level numbers, coin texts, arrows left and the progress bar.
#include "game/session/session_fixture.h"

namespace testgame {
namespace {

// Starts each test from a built session that has run one frame. The tests then change the stored
// values, the climber or the level, and read the result off the HUD widgets.
class UiManagerTest : public SessionFixture {
  protected:
    void SetUp() override {
        build();
        rt.runFrame();
    }
    void placeClimberAt(float y) { climber()->transform()->setPosition({0, y, 0}); }
};

TEST_F(UiManagerTest, LevelNumbersFollowTheStoredLevel) {
    AppData::setCurrentLevel(7);
    ui->ResetUI();
    EXPECT_EQ(ui->currentLevelText->text(), "7");
    EXPECT_EQ(ui->nextLevelText->text(), "8");
}

TEST_F(UiManagerTest, CoinTextsShowBalanceAndEarnings) {
    AppData::setCurrentMoney(100);
    gm->StartGame();
    // No refresh is called: the texts must follow the change of balance by themselves. Earnings
    // are the balance less what it was at StartGame, 130 - 100 = 30, while the main text shows the
    // whole 130.
    AppData::setCurrentMoney(AppData::currentMoney() + 30);  // a climb's award
    EXPECT_EQ(ui->MainCoinsText->text(), "130$");
    for (Text* t : {ui->InGameCoinsText.get(), ui->GameWonCoinsText.get(), ui->GameOverCoinsText.get()})
        EXPECT_EQ(t->text(), "30$");
}

TEST_F(UiManagerTest, SpendingBeforeTheSessionShowsANegativeEarningUntilItStarts) {
    AppData::setCurrentMoney(100);
    // Restart sets the amount that earnings are measured from, so the purchase gives 50 - 100 =
    // -50. StartGame then takes 50 as the new base, and the difference falls to 0.
    gm->Restart();  // remembers 100
    AppData::setCurrentMoney(50);
    EXPECT_EQ(ui->InGameCoinsText->text(), "-50$");
    EXPECT_EQ(ui->MainCoinsText->text(), "50$");
    gm->StartGame();
    EXPECT_EQ(ui->InGameCoinsText->text(), "0$");
}

TEST_F(UiManagerTest, ProgressBarMeasuresTheHeightClimbed) {
    // Start at height 1 (the level's start point), finish at 20.
    placeClimberAt(1);
    gm->StartGame();
    // The fill is the climbed share of the 19 units between start and finish: at 10.5 it is 9.5 /
    // 19 = 0.5. Below the start the share would be negative, and the bar must stay at 0.
    const struct { float y, fill; } cases[] = {{1, 0}, {-5, 0}, {10.5f, 0.5f}, {20, 1}};
    for (const auto& c : cases) {
        placeClimberAt(c.y);
        ui->RefreshProgressUI(false);
        EXPECT_NEAR(ui->sliderFilller->fillAmount(), c.fill, 1e-5f) << c.y;
    }
}

TEST_F(UiManagerTest, FinishAtTheStartHeightShowsAnEmptyBar) {
    placeClimberAt(20);
    // Start and finish coincide, so the climbed share would be 0 / 0. The result of that is not a
    // number and equals nothing, so the check below would catch it.
    gm->StartGame();  // the session starts at the finish's height
    ui->RefreshProgressUI(false);
    EXPECT_EQ(ui->sliderFilller->fillAmount(), 0.0f);
}

TEST_F(UiManagerTest, FinalClimbFillsTheBarAndColoursTheBadgeUntilTheNextReset) {
    // The argument alone fills the bar, as the climber has not been moved to the finish.
    ui->RefreshProgressUI(true);
    EXPECT_EQ(ui->sliderFilller->fillAmount(), 1.0f);
    EXPECT_EQ(ui->nextLevelImage->color(), ui->sliderFilller->color());
    ui->ResetUI();
    EXPECT_EQ(ui->sliderFilller->fillAmount(), 0.0f);
    EXPECT_EQ(ui->nextLevelImage->color(), ui->sliderBackground->color());
}

TEST_F(UiManagerTest, ArrowsTextFollowsTheLevelsAllowance) {
    gm->currentLevel()->arrowCount = 14;  // extra arrows picked up
    // The allowance is written straight into the level, so the text is brought up to date by hand.
    ui->RefreshArrowCount();
    EXPECT_EQ(ui->currentArrowsText->text(), "14");
}

TEST_F(UiManagerTest, PanelsFollowTheSession) {
    // Plain functions rather than member pointers: GCC's alignment sanitizer misreads a call through a
    // pointer to a member function of this class.
    using Step = void (*)(Ui_Manager&);
    // The steps run in order on one HUD with no reset between rows, so each also checks that the
    // panel of the row before is hidden. StartGame comes twice to cover entry from both the start
    // and the game-over panel.
    const struct {
        Step op;
        bool start, inGame, over, won;
    } steps[] = {{[](Ui_Manager& u) { u.ResetUI(); }, true, false, false, false},
                 {[](Ui_Manager& u) { u.StartGame(); }, false, true, false, false},
                 {[](Ui_Manager& u) { u.GameOver(); }, false, false, true, false},
                 {[](Ui_Manager& u) { u.StartGame(); }, false, true, false, false},
                 {[](Ui_Manager& u) { u.GameWonPanel(); }, false, false, false, true}};
    for (const auto& s : steps) {
        s.op(*ui);
        EXPECT_EQ(startPanel->activeSelf(), s.start);
        EXPECT_EQ(inGamePanel->activeSelf(), s.inGame);
        EXPECT_EQ(overPanel->activeSelf(), s.over);
        EXPECT_EQ(wonPanel->activeSelf(), s.won);
    }
}

}  // namespace
}  // namespace testgame
