// The session manager: level choice, the first frame, resets, and the start / won / game over cycle.
#include "game/session/session_fixture.h"

#include "platform/time.h"

namespace testgame {
namespace {

// Drives the session manager through its public calls and whole frames on the scene from
// SessionFixture. Tests that need a certain stored level set it before the first frame, because
// that frame picks the template; every test but the level choice one calls build() first. Results
// are read from the scene, the panels, the stored settings and the recorded sound events. Level
// templates carry 10, 11 and 12 arrows, so the arrow count tells which template was built.
class GameManagerTest : public SessionFixture {};

TEST_F(GameManagerTest, LevelChoiceWrapsRoundTheTemplates) {
    // The expected index is (level - 1) modulo the number of templates: level 7 of 3 gives 6 % 3 =
    // 0, and a single template serves every level.
    const struct {
        int templates, storedLevel, expected;
    } cases[] = {{3, 1, 0}, {3, 2, 1}, {3, 3, 2}, {3, 4, 0}, {3, 7, 0}, {1, 1, 0}, {1, 5, 0}};
    for (const auto& c : cases) {
        GameData d;
        for (int i = 0; i < c.templates; ++i)
            d.Levels.push_back(TemplateRef{"L" + std::to_string(i), nullptr});
        // Addresses are compared, so the result must be the element inside Levels and not an equal
        // copy.
        EXPECT_EQ(&d.levelFor(c.storedLevel), &d.Levels[std::size_t(c.expected)])
            << c.templates << " templates, level " << c.storedLevel;
    }
}

TEST_F(GameManagerTest, FirstFrameBuildsTheStoredLevelAndOneClimberAtItsStart) {
    AppData::setCurrentLevel(5);  // template 1 of 3
    build();
    rt.runFrame();
    rt.runFrame();  // the replaced climbers are gone once a frame has ended

    ASSERT_NE(gm->currentLevel(), nullptr);
    // (5 - 1) % 3 = 1, and template 1 holds 10 + 1 arrows; its start point (1, 1, 0) is where the
    // climber is expected below.
    EXPECT_EQ(gm->currentLevel()->arrowCount, 11);
    EXPECT_FLOAT_EQ(castle->transform().position().y, 21.0f);  // 1 above the finish, x and z kept
    EXPECT_FLOAT_EQ(castle->transform().position().x, 3.0f);
    ASSERT_EQ(climbers().size(), 1u);
    EXPECT_EQ(climbers()[0], climber());
    EXPECT_EQ(climber()->transform()->position(), (Vector3{1, 1, 0}));
    EXPECT_TRUE(startPanel->activeSelf());
    EXPECT_FALSE(gm->gameActive);
    EXPECT_EQ(Time::targetFrameRate(), 60);
}

TEST_F(GameManagerTest, DuplicateManagerLeavesAndTheFirstStays) {
    build();
    // Drops what the first manager recorded, so the social events checked at the end can only come
    // from the second one.
    engine::Runtime::current()->recorder().clear();
    SceneObject* second = scene.createObject("Second");
    // The checks follow without a frame in between: the duplicate is turned away while it is being
    // added, though its object is only marked for destruction.
    second->addComponent<GameManager>();
    EXPECT_TRUE(log.contains("GameManagerAlready Exists", LogLevel::Info));
    EXPECT_EQ(GameManager::Instance.get(), gm);
    EXPECT_TRUE(second->isDestroyRequested());
    // Its start-up still reached the social SDK.
    EXPECT_FALSE(engine::Runtime::current()->recorder().ofKind("social").empty());
}

TEST_F(GameManagerTest, ResetEmptiesTheHoldersWhileTheOldLevelStillExists) {
    build();
    rt.runFrame();
    for (SceneObject* holder : {arrows, cracks, paths, powerUps})
        for (int i = 0; i < 3; ++i) scene.createObject("Thing", holder);
    gm->currentLevel()->transform()->setPosition({0, 0, 0});
    climber()->transform()->setPosition({4, 6, 0});
    gm->StartGame();
    EXPECT_EQ(gm->playerInitPos(), (Vector3{4, 6, 0}));

    // Kept for comparing addresses only; the old level may be gone after the next frame, so it
    // must not be dereferenced then.
    LevelInfo* old = gm->currentLevel();
    // Starts false, so the test also fails if the restart signal never fires.
    bool oldLevelPresentAtSignal = false;
    gm->OnManagerRestartEvent.addListener([&] { oldLevelPresentAtSignal = gm->currentLevel() == old; });
    gm->Restart();
    // Destroyed objects leave the scene when a frame ends, so the holders are checked after one.
    rt.runFrame();

    EXPECT_TRUE(oldLevelPresentAtSignal);
    for (SceneObject* holder : {arrows, cracks, paths, powerUps}) EXPECT_TRUE(holder->children().empty());
    EXPECT_EQ(gm->playerInitPos(), Vector3::zero());
    EXPECT_TRUE(gm->gameActive);  // only StartGame, Won and GameOver change it
    ASSERT_NE(gm->currentLevel(), nullptr);
    EXPECT_NE(gm->currentLevel(), old);
    EXPECT_EQ(climbers().size(), 1u);
}

TEST_F(GameManagerTest, StartGameRemembersBalanceAndShowsTheInGamePanel) {
    build();
    rt.runFrame();
    // Set before StartGame, which takes the snapshot of the balance.
    AppData::setCurrentMoney(40);
    gm->StartGame();
    EXPECT_TRUE(gm->gameActive);
    EXPECT_EQ(gm->moneyBeforeGameStart(), 40);
    EXPECT_TRUE(inGamePanel->activeSelf());
    EXPECT_FALSE(startPanel->activeSelf());
    // A fresh store means level 1, hence template 0 with its 10 arrows.
    EXPECT_EQ(ui->currentArrowsText->text(), "10");
}

TEST_F(GameManagerTest, GameOverTwicePlaysTheFailSoundOnce) {
    build();
    rt.runFrame();
    gm->StartGame();
    // The panel may have been shown while the scene was built, so the test counts from here.
    const int shown = shownCount(overPanel);
    gm->GameOver();
    gm->GameOver();
    EXPECT_EQ(count(soundsPlayed(), "Fail"), 1);
    EXPECT_FALSE(gm->gameActive);
    EXPECT_TRUE(overPanel->activeSelf());
    EXPECT_EQ(shownCount(overPanel), shown + 1);
}

TEST_F(GameManagerTest, WonEndsTheSessionWithoutTouchingTheLevelNumber) {
    // Level 2 differs from the fresh store's 1, so both a raise and a fall back to the default
    // would be noticed.
    AppData::setCurrentLevel(2);
    build();
    rt.runFrame();
    gm->StartGame();
    gm->Won();
    EXPECT_FALSE(gm->gameActive);
    EXPECT_TRUE(wonPanel->activeSelf());
    EXPECT_FALSE(inGamePanel->activeSelf());
    EXPECT_EQ(count(soundsPlayed(), "Success"), 1);
    EXPECT_EQ(AppData::currentLevel(), 2);
}

TEST_F(GameManagerTest, NextLevelAfterAWinBuildsTheFollowingTemplate) {
    build();
    rt.runFrame();
    gm->StartGame();
    AppData::setCurrentLevel(AppData::currentLevel() + 1);  // the final climb raises it before Won
    gm->Won();
    gm->NextLevel();
    // Read without running a frame: NextLevel has replaced the level by the time it returns. Level
    // 2 maps to template 1, so 11 arrows.
    EXPECT_EQ(gm->currentLevel()->arrowCount, 11);
    EXPECT_EQ(AppData::currentLevel(), 2);
    EXPECT_FALSE(gm->gameActive);
}

TEST_F(GameManagerTest, SkipLevelCountsAsAWinAndBuildsTheNextLevel) {
    AppData::setCurrentLevel(3);
    build();
    rt.runFrame();
    const int wonShown = shownCount(wonPanel);
    // Called without StartGame; the skip itself raises the stored level from 3 to 4, unlike Won.
    gm->SkipLevel();
    rt.runFrame();
    EXPECT_EQ(AppData::currentLevel(), 4);
    EXPECT_EQ(count(soundsPlayed(), "Success"), 1);
    EXPECT_EQ(shownCount(wonPanel), wonShown + 1);  // shown, then hidden again by the reset
    EXPECT_EQ(gm->currentLevel()->arrowCount, 10);  // level 4 wraps to template 0
    EXPECT_TRUE(startPanel->activeSelf());
}

TEST_F(GameManagerTest, FinishPlaysItsEffectsEveryPointSixSecondsAndResetsItsTrigger) {
    build();
    rt.runFrame();
    Finish* finish = gm->currentLevel()->finish.get();
    std::vector<ParticleSystem*> effects;
    for (int i = 0; i < 2; ++i) {
        effects.push_back(scene.createObject("Effect", finish->gameObject())->addComponent<ParticleSystem>());
        finish->winParticles.emplace_back(effects.back());
    }
    // Switched off so that ResetFinish has something to restore.
    finish->finishCollider->setEnabled(false);
    finish->PlayWinParticles();
    rt.runFrames(35);  // 0.583 s
    EXPECT_EQ(effects[0]->playCount(), 0);
    // 37 frames are 0.617 s, just past the first 0.6 s wait; the second effect is not due before
    // 1.2 s.
    rt.runFrames(2);
    EXPECT_EQ(effects[0]->playCount(), 1);
    EXPECT_EQ(effects[1]->playCount(), 0);
    finish->ResetFinish();
    // 97 frames in all, about 1.6 s, so the second effect would have played by now had the reset
    // not stopped the routine.
    rt.runFrames(60);
    EXPECT_EQ(effects[1]->playCount(), 0);
    EXPECT_TRUE(finish->finishCollider->enabled());
}

TEST_F(GameManagerTest, FinishCalledTwiceWithinItsWaitPlaysEachEffectOnceAndStopsAtTheLast) {
    build();
    rt.runFrame();
    Finish* finish = gm->currentLevel()->finish.get();
    std::vector<ParticleSystem*> effects;
    for (int i = 0; i < 2; ++i) {
        effects.push_back(scene.createObject("Effect", finish->gameObject())->addComponent<ParticleSystem>());
        finish->winParticles.emplace_back(effects.back());
    }
    // Two routines share the effect index: the one that wakes after the last effect must not look past it.
    finish->PlayWinParticles();
    // One frame apart, so both routines are waiting at the same time and wake one after the other.
    rt.runFrame();
    finish->PlayWinParticles();
    // Two seconds cover three waits of 0.6 s, enough for a routine to wake after both effects have
    // played.
    rt.runFrames(120);
    EXPECT_EQ(effects[0]->playCount(), 1);
    EXPECT_EQ(effects[1]->playCount(), 1);
    // Equal to the number of effects: the index stops one past the last.
    EXPECT_EQ(finish->index, 2);
}

}  // namespace
}  // namespace testgame
