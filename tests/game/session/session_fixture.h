// A small game scene built in code: session manager, holders, HUD, camera, sound, shop with three
// tabs, level templates and climber skins, on an in-memory settings store.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event_recorder.h"
#include "engine/core/log_capture.h"
#include "engine/scene/runtime.h"
#include "engine/services/store/memory_settings_store.h"
#include "game/climber/character.h"
#include "game/climber/character_observer.h"
#include "game/common/game_data.h"
#include "game/feedback/sound_controller.h"
#include "game/session/app_data.h"
#include "game/session/finish.h"
#include "game/session/game_manager.h"
#include "game/session/level_info.h"
#include "game/shop/shop_enums.h"
#include "game/shop/shop_manager.h"
#include "game/shop/shop_tab.h"
#include "game/ui/camera_controller.h"
#include "game/ui/ui_manager.h"
#include "platform/settings_store.h"
#include "platform/ui.h"

namespace testgame {

using namespace platform;
using namespace game;

// Marks which skin a climber was made from; the climber's body beside it registers with the session
// manager as it is created.
struct TestClimber : ComponentOf<TestClimber> {
    static constexpr std::string_view TypeName = "TestClimber";
    // Index of the item in the price list of its tab, set on the skin template in buildShop and
    // carried over to its clones.
    int skin = 0;
};

// Counts how often its object was shown.
struct ShowCounter : ComponentOf<ShowCounter> {
    static constexpr std::string_view TypeName = "ShowCounter";
    int shown = 0;
    // The count only grows, and building the scene may already raise it, so tests compare it with
    // an earlier reading.
    void onEnable() override { ++shown; }
};

/// Catalogue shape of one tab: prices (0 = free) of its items.
struct TabPrices {
    shopTabsTypes type;
    // Item i costs prices[i], so {0, 100, 250} makes one unlocked item and two locked ones.
    std::vector<int> prices;
};

// Created on first use and kept until the program ends, so it outlives every test's runtime. Its
// entries survive from test to test, which is why the fixture clears it.
inline engine::MemorySettingsStore& testStore() {
    static engine::MemorySettingsStore store;
    return store;
}

// Splits the set-up in two so that a test can store settings in between: the constructor gives it
// an empty store, and build() creates the objects and fills the catalogue. The manager does its
// own work on the next frame, so the usual order is settings, build(), rt.runFrame(), then the
// calls under test. The object pointers below are null until build() has run; the scene owns what
// they point to.
class SessionFixture : public ::testing::Test {
  protected:
    SessionFixture() {
        testStore().clear();
        SettingsStore::setCurrent(&testStore());
        // The runtime member already exists when this body runs, so events from its own start-up
        // are dropped here.
        engine::Runtime::current()->recorder().clear();
    }

    /// Builds the scene; run a frame afterwards for the session manager's first frame.
    void build(int levelCount = 3, std::vector<TabPrices> tabs = {{shopTabsTypes::Charactetr, {0, 100, 250}},
                                                                  {shopTabsTypes::Arrow, {0, 50}},
                                                                  {shopTabsTypes::Crossbow, {0}}}) {
        SceneObject* gmObject = scene.createObject("GameManager");
        // The manager's creation work runs as it is added, before any of its fields are set. That
        // is fine as long as all of them are filled before the first frame, which builds the
        // level.
        gm = gmObject->addComponent<GameManager>();
        data = std::make_shared<GameData>();
        // Manager and fixture share one GameData, so the levels and shop items added to it further
        // down reach the manager too.
        gm->gameData = data;
        // Writes through the addresses of the four members, giving each its own empty object; they
        // share a name, so tell them apart by pointer.
        for (SceneObject** h : {&arrows, &cracks, &paths, &powerUps}) *h = scene.createObject("Holder");
        gm->arrowParent = arrows;
        gm->crackParent = cracks;
        gm->pathsParent = paths;
        gm->powerUpsParent = powerUps;
        castle = scene.createObject("Castle");
        // x and z are not zero, so a test can see that placing the castle above the finish changes
        // only its height.
        castle->transform().setPosition({3, 0, 4});
        gm->castle = castle;

        SceneObject* soundObject = scene.createObject("Sound");
        auto* source = soundObject->addComponent<AudioSource>();
        sound = soundObject->addComponent<SoundController>();
        sound->OneShotAudioSourse = source;
        sound->SuccessSound = clip("Success");
        sound->FailSound = clip("Fail");

        buildHud();
        SceneObject* cameraObject = scene.createObject("Camera");
        cam = cameraObject->addComponent<CameraController>();
        platformObject = scene.createObject("Platform");
        cam->arbaletAndPlatform = platformObject;
        gm->cameraController = cam;

        // The levels differ in arrow allowance and start point, which lets a test tell from the
        // built level which template was used.
        for (int i = 0; i < levelCount; ++i) data->Levels.push_back(levelTemplate(i));
        buildShop(tabs);
    }

    static AudioClipRef clip(std::string name) {
        auto c = std::make_shared<AudioClip>();
        // The name is what matters: it is how soundsPlayed() reports the clip. The samples are
        // silence, there so that the clip is not empty.
        c->name = std::move(name);
        c->setSamples(std::vector<float>(441, 0.0f));
        return c;
    }

    // Level i: arrow allowance 10 + i, start point at (i, 1, 0), finish at height 20.
    TemplateRef levelTemplate(int i) {
        SceneObject* root = scene.createTemplate("Level" + std::to_string(i));
        auto* info = root->addComponent<LevelInfo>();
        info->arrowCount = 10 + i;
        // Start and finish are children of the template, so they are cloned along with each level
        // built from it.
        SceneObject* start = scene.createTemplateChild("Start", *root);
        start->transform().setPosition({float(i), 1, 0});
        SceneObject* finishObject = scene.createTemplateChild("Finish", *root);
        finishObject->transform().setPosition({0, 20, 0});
        auto* finish = finishObject->addComponent<Finish>();
        auto* trigger = finishObject->addComponent<BoxCollider>();
        trigger->setIsTrigger(true);
        // The finish refers to its collider by this field, so a test can switch the trigger off
        // and watch the reset switch it on again.
        finish->finishCollider = trigger;
        info->playerStartPos = start;
        info->finish = finish;
        return TemplateRef{root->name(), root};
    }

    void buildHud() {
        SceneObject* hud = scene.createObject("HUD");
        // Every panel gets a counter, which shownCount() relies on; a panel made in another way
        // would have none to read.
        auto panel = [&](const char* name) {
            SceneObject* p = scene.createObject(name, hud);
            p->addComponent<ShowCounter>();
            return p;
        };
        startPanel = panel("Start");
        inGamePanel = panel("InGame");
        overPanel = panel("GameOver");
        wonPanel = panel("Won");
        auto text = [&](const char* name) { return scene.createObject(name, hud)->addComponent<Text>(); };
        auto image = [&](const char* name) { return scene.createObject(name, hud)->addComponent<Image>(); };
        // The panels and their counters exist before the manager of the HUD is added; its fields
        // are then filled one by one, ahead of the first frame.
        ui = hud->addComponent<Ui_Manager>();
        ui->startGamePanel = startPanel;
        ui->inGamePanel = inGamePanel;
        ui->gameOverPanel = overPanel;
        ui->gameWonPanel = wonPanel;
        ui->sliderBackground = image("SliderBackground");
        ui->sliderBackground->setColor({0.2f, 0.2f, 0.2f, 1});
        ui->sliderFilller = image("SliderFill");
        ui->sliderFilller->setColor({1, 0.8f, 0, 1});
        ui->nextLevelImage = image("NextBadge");
        ui->currentLevelText = text("CurrentLevel");
        ui->nextLevelText = text("NextLevel");
        ui->currentArrowsText = text("Arrows");
        ui->MainCoinsText = text("MainCoins");
        ui->InGameCoinsText = text("InGameCoins");
        ui->GameWonCoinsText = text("WonCoins");
        ui->GameOverCoinsText = text("OverCoins");
        gm->ui_Manager = ui;
    }

    // Builds the shop in two parts: a page for each of the three tab types, whatever the caller
    // passed, and then catalogue data for only the tabs in the argument. Called with a shorter
    // list, a test gets pages that have no items from here.
    void buildShop(const std::vector<TabPrices>& tabs) {
        cellTemplate = scene.createTemplate("Cell");
        cellTemplate->addComponent<RectTransform>();
        auto* info = cellTemplate->addComponent<ShopItemInfo>();
        // The button sits on the cell itself, while the pictures and the price are children of it.
        info->button = cellTemplate->addComponent<Button>();
        info->Icon = scene.createTemplateChild("Icon", *cellTemplate)->addComponent<Image>();
        info->selectImage = scene.createTemplateChild("Selected", *cellTemplate)->addComponent<Image>();
        info->lockedImage = scene.createTemplateChild("Locked", *cellTemplate)->addComponent<Image>();
        info->priceText = scene.createTemplateChild("Price", *cellTemplate)->addComponent<Text>();

        SceneObject* shopObject = scene.createObject("Shop");
        shop = shopObject->addComponent<ShopManager>();
        shop->ItemUITemplate = TemplateRef{"Cell", cellTemplate};
        shop->currentMoneyText = scene.createObject("Balance", shopObject)->addComponent<Text>();
        for (shopTabsTypes type :
             {shopTabsTypes::Charactetr, shopTabsTypes::Arrow, shopTabsTypes::Crossbow}) {
            // The tab number goes into the object names, so pages and contents of different tabs
            // stay distinct.
            const std::string n = std::to_string(tabNumber(type));
            ShopTab tab;
            tab.tabType = type;
            tab.TabObject = scene.createObject("Page" + n, shopObject);
            SceneObject* content = scene.createObject("Content" + n, tab.TabObject.get());
            tab.scrollerRect = content->addComponent<RectTransform>();
            tab.scrollerRect->setSizeDelta({0, 1});
            tab.layout = content->addComponent<GridLayout>();
            tab.layout->setColumnCount(3);
            // The tab is handed over once all its fields are set.
            shop->shopTabs.insert(type, tab);
        }
        gm->shopManager = shop;

        for (const TabPrices& shape : tabs) {
            ShopItemDataTab& tab = data->shopItems[shape.type];
            tab.DisplayName = "Tab" + std::to_string(tabNumber(shape.type));
            for (std::size_t i = 0; i < shape.prices.size(); ++i) {
                ShopItemData item;
                item.Name = "Item" + std::to_string(tabNumber(shape.type)) + "_" + std::to_string(i);
                item.UI_Icon = "icon_" + item.Name;
                // The lock state follows from the price: 0 is unlocked from the start, anything
                // else is locked.
                item.unlocked = shape.prices[i] == 0;
                item.price = shape.prices[i];
                SceneObject* skin = scene.createTemplate("Skin" + item.Name);
                // Only skins of this tab become climbers. Those for arrows and crossbows are plain
                // templates, so climbers() cannot count them by mistake.
                if (shape.type == shopTabsTypes::Charactetr) {
                    // The marker and the body go on the same object, because climber() finds the
                    // marker through the body.
                    skin->addComponent<TestClimber>()->skin = int(i);
                    Character* body = skin->addComponent<Character>();
                    body->leftHand = scene.createTemplateChild("Left Hand", *skin);
                    body->rightHand = scene.createTemplateChild("Right Hand", *skin);
                }
                item.itemTemplate = TemplateRef{skin->name(), skin};
                tab.TabData.push_back(item);
            }
        }
    }

    /// Every live climber in the scene (destroyed ones are gone after the frame ends).
    std::vector<TestClimber*> climbers() const {
        // Only root objects are looked at, so a climber placed under another object would not be
        // counted. Those already marked for destruction are skipped as well, even before the frame
        // ends.
        std::vector<TestClimber*> out;
        for (SceneObject* o : scene.rootObjects())
            if (auto* c = o->getComponent<TestClimber>(); c && !o->isDestroyRequested()) out.push_back(c);
        return out;
    }
    // Follows the manager's own reference and not the scene, so comparing it with climbers() shows
    // whether the manager points to the one that is left. Gives null when the manager has no
    // climber.
    TestClimber* climber() const {
        Character* body = gm->character.get();
        return body ? body->gameObject()->getComponent<TestClimber>() : nullptr;
    }

    /// Clip names played through the sound controller so far.
    static std::vector<std::string> soundsPlayed() {
        std::vector<std::string> out;
        // Reads the current runtime's events in the order they were recorded. Sound events of
        // other kinds are passed over, and one without a clip field adds an empty name.
        for (const auto& e : engine::Runtime::current()->recorder().ofKind("sound"))
            if (e.fields.value("call", "") == "playOneShot") out.push_back(e.fields.value("clip", ""));
        return out;
    }
    static int count(const std::vector<std::string>& v, const std::string& s) {
        return static_cast<int>(std::count(v.begin(), v.end(), s));
    }
    // The panel must carry a ShowCounter, as those from buildHud() do.
    static int shownCount(SceneObject* panel) { return panel->getComponent<ShowCounter>()->shown; }

    // Declared ahead of the runtime, so it is there for what the runtime logs while starting and,
    // as members go in reverse order, while shutting down.
    engine::LogCapture log{true};
    engine::Runtime rt;
    // Bound to the runtime above, so it has to stay below it in this list.
    Scene& scene = rt.scene();
    GameManager* gm = nullptr;
    Ui_Manager* ui = nullptr;
    CameraController* cam = nullptr;
    ShopManager* shop = nullptr;
    SoundController* sound = nullptr;
    std::shared_ptr<GameData> data;
    SceneObject *arrows = nullptr, *cracks = nullptr, *paths = nullptr, *powerUps = nullptr;
    SceneObject *castle = nullptr, *platformObject = nullptr, *cellTemplate = nullptr;
    SceneObject *startPanel = nullptr, *inGamePanel = nullptr, *overPanel = nullptr, *wonPanel = nullptr;
};

}  // namespace testgame
