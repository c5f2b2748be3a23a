// The window renderer on the offscreen video driver (a real GL ES context, no display): the start
// panel and a frame of play are drawn and not blank, HUD changes show where the HUD is and nowhere
// else, button states, fills and scroll clipping show in the picture, and screenshots are written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/render/frame.h"
#include "engine/render/offscreen_gl.h"
#include "engine/render/screenshot.h"
#include "engine/render/ui_draw.h"
#include "engine/scene/runtime.h"
#include "platform/camera.h"
#include "platform/materials.h"
#include "platform/particles.h"
#include "platform/ui.h"

namespace {

using platform::Color;
using platform::Rect;
using platform::SceneObject;
using platform::Vector2;

constexpr int W = 270, H = 480;  // a quarter of the portrait reference, in pixels

struct Rgb {
    int r, g, b;
};

// Pixel with the origin bottom left, like the game's screen coordinates.
Rgb at(const engine::Picture& p, int x, int y) {
    const std::uint8_t* px = &p.rgba[(std::size_t(H - 1 - y) * W + std::size_t(x)) * 4];
    return {px[0], px[1], px[2]};
}

bool same(Rgb a, Rgb b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

int distinctColours(const engine::Picture& p) {
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4 * 7)
        seen.insert(std::uint32_t(p.rgba[i]) << 16 | std::uint32_t(p.rgba[i + 1]) << 8 | p.rgba[i + 2]);
    return int(seen.size());
}

// Pixels that differ, and the box around them.
struct Difference {
    int count = 0;
    int minX = W, minY = H, maxX = -1, maxY = -1;
};

Difference compare(const engine::Picture& a, const engine::Picture& b) {
    Difference d;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (!same(at(a, x, y), at(b, x, y), 0)) {
                ++d.count;
                d.minX = std::min(d.minX, x);
                d.minY = std::min(d.minY, y);
                d.maxX = std::max(d.maxX, x);
                d.maxY = std::max(d.maxY, y);
            }
    return d;
}

class DisplayTest : public OffscreenGlTest<W, H> {
  protected:
    engine::Picture draw(const engine::HouseAdsView* ads = nullptr) {
        renderer->render(rt.scene(), W, H, ads);
        return engine::readFramebuffer(W, H);
    }

    SceneObject* mesh(const char* name, platform::MeshKind kind, platform::Vector3 pos, Color color,
                      std::string texture = {}) {
        SceneObject* o = rt.scene().createObject(name);
        o->transform().setPosition(pos);
        auto* r = o->addComponent<platform::MeshRenderer>();
        r->setMesh(kind);
        auto m = std::make_shared<platform::Material>(name);
        m->setColor(color);
        m->setMainTexture(std::move(texture));
        r->setSharedMaterial(m);
        return o;
    }
    // A UI rectangle by its lower-left corner and size in canvas units (1080 x 1920).
    SceneObject* ui(SceneObject* parent, const char* name, Rect r) {
        SceneObject* o = rt.scene().createObject(name, parent);
        auto* t = o->addComponent<platform::RectTransform>();
        t->setAnchorMin({0, 0});
        t->setAnchorMax({0, 0});
        t->setPivot({0, 0});
        t->setAnchoredPosition({r.x, r.y});
        t->setSizeDelta({r.width, r.height});
        return o;
    }
    platform::Image* image(SceneObject* parent, const char* name, Rect r, Color c, std::string sprite = {}) {
        auto* img = ui(parent, name, r)->addComponent<platform::Image>();
        img->setColor(c);
        img->setSprite(std::move(sprite));
        return img;
    }
    SceneObject* canvas() {
        SceneObject* o = rt.scene().createObject("Canvas");
        o->addComponent<platform::Canvas>();
        return o;
    }
    // The play scene: a camera looking at a red box in front of a stone wall.
    void buildPlay() {
        SceneObject* cam = rt.scene().createObject("Main Camera");
        cam->transform().setPosition({0, 1, -6});
        cam->addComponent<platform::Camera>()->backgroundColor = {0.1f, 0.1f, 0.3f, 1};
        mesh("Wall", platform::MeshKind::Box, {0, 1, 3}, {0.6f, 0.6f, 0.6f, 1}, "stone")
            ->transform()
            .setLocalScale({8, 12, 1});
        mesh("Climber", platform::MeshKind::Capsule, {0, 1, 0}, {0.9f, 0.1f, 0.1f, 1});
    }

    engine::Runtime rt{engine::RuntimeConfig{1, true, 1.0f / 60.0f, {float(W), float(H)}}};
};

TEST_F(DisplayTest, StartPanelAndPlayFrameAreDrawnAndHudChangesShowOnlyInTheHud) {
    buildPlay();
    SceneObject* c = canvas();
    SceneObject* panel = image(c, "StartPanel", {0, 0, 1080, 1920}, {0.1f, 0.5f, 0.2f, 0.9f})->gameObject();
    image(panel, "PlayButton", {340, 600, 400, 160}, {1, 0.8f, 0.1f, 1}, "button");
    auto* title = ui(panel, "Title", {0, 1300, 1080, 200})->addComponent<platform::Text>();
    title->setText("HOLDFAST");
    title->setFontSize(120);
    title->setAlignment(platform::Alignment::MiddleCenter);
    SceneObject* hud = ui(c, "Hud", {700, 1700, 380, 200});
    auto* score = hud->addComponent<platform::Text>();
    score->setText("12");
    score->setFontSize(100);
    hud->setActive(false);
    rt.runFrame();

    const engine::Picture start = draw();
    EXPECT_GT(distinctColours(start), 20);  // text edges and the rounded button, not one flat fill
    // Button centre (canvas 540, 680 is pixel 135, 170) in its colour over the panel.
    const Rgb button = at(start, 135, 170);
    EXPECT_GT(button.r, 200);
    EXPECT_LT(button.b, 80);
    // Title glyphs: some white pixels across the title band.
    int white = 0;
    for (int x = 0; x < W; ++x)
        for (int y = 325; y < 375; ++y) white += at(start, x, y).r > 200 && at(start, x, y).b > 200;
    EXPECT_GT(white, 50);

    panel->setActive(false);
    hud->setActive(true);
    rt.runFrame();
    const engine::Picture play = draw();
    EXPECT_GT(distinctColours(play), 20);
    // The climber in the middle of the screen is red and lit; the wall behind it is textured grey.
    const Rgb climber = at(play, W / 2, H / 2);
    EXPECT_GT(climber.r, climber.g + 60);
    EXPECT_GT(compare(start, play).count, W * H / 2);

    score->setText("13");
    rt.runFrame();
    const Difference d = compare(play, draw());
    ASSERT_GT(d.count, 0);
    // Only inside the HUD's rectangle (pixels 175-270 x 425-480).
    EXPECT_GE(d.minX, 175);
    EXPECT_GE(d.minY, 424);
}

TEST_F(DisplayTest, WidgetStatesFillsAndScrollClippingShowInThePicture) {
    SceneObject* c = canvas();
    // Buttons: normal, disabled, and one held down under the pointer.
    auto* normal = image(c, "Normal", {40, 1600, 300, 200}, {1, 1, 1, 1});
    normal->gameObject()->addComponent<platform::Button>();
    auto* disabled = image(c, "Disabled", {390, 1600, 300, 200}, {1, 1, 1, 1});
    disabled->gameObject()->addComponent<platform::Button>()->setInteractable(false);
    auto* pressed = image(c, "Pressed", {740, 1600, 300, 200}, {1, 1, 1, 1});
    pressed->gameObject()->addComponent<platform::Button>();
    // Fills: half from the left, half from the right, a quarter of a disc.
    for (auto [name, x, method, origin, amount] :
         {std::tuple{"FillLeft", 40.0f, platform::FillMethod::Horizontal, 0, 0.5f},
          std::tuple{"FillRight", 390.0f, platform::FillMethod::Horizontal, 1, 0.5f},
          std::tuple{"Radial", 740.0f, platform::FillMethod::Radial360, 2, 0.25f}}) {
        auto* img = image(c, name, {x, 1100, 300, 300}, {0, 0, 1, 1});
        img->setType(platform::ImageType::Filled);
        img->setFillMethod(method);
        img->setFillOrigin(origin);
        img->setFillAmount(amount);
    }
    // A scroll view whose content reaches far below its view.
    SceneObject* view = ui(c, "Scroll", {200, 200, 680, 600});
    view->addComponent<platform::ScrollView>();
    image(view, "Content", {0, -1000, 680, 1600}, {1, 0, 0, 1});
    rt.pointerDown({890.0f / 4, 1700.0f / 4});
    rt.runFrame();
    const engine::Picture p = draw();

    const Rgb n = at(p, 47, 425), dis = at(p, 135, 425), pre = at(p, 222, 425);
    EXPECT_TRUE(same(n, {255, 255, 255}));
    EXPECT_LT(dis.r, 230);  // dimmed and half transparent over the clear colour
    EXPECT_LT(pre.r, 215);
    EXPECT_GT(pre.r, 180);  // pressed: darker but opaque
    EXPECT_FALSE(same(dis, pre, 10));

    auto blue = [&](int x, int y) { return at(p, x, y).b > 200 && at(p, x, y).r < 50; };
    EXPECT_TRUE(blue(20, 312));   // left half of the left fill
    EXPECT_FALSE(blue(75, 312));  // its right half
    EXPECT_FALSE(blue(105, 312));
    EXPECT_TRUE(blue(165, 312));
    // Radial from the top, clockwise a quarter: the upper-right quarter only.
    EXPECT_TRUE(blue(240, 330));
    EXPECT_FALSE(blue(205, 330));
    EXPECT_FALSE(blue(240, 295));

    auto red = [&](int x, int y) { return at(p, x, y).r > 200 && at(p, x, y).g < 50; };
    EXPECT_TRUE(red(135, 100));  // inside the view
    EXPECT_FALSE(red(135, 40));  // content below the view is clipped
}

TEST_F(DisplayTest, HouseAdsCoverTheGameWithAClosableAd) {
    buildPlay();
    rt.runFrame();
    engine::HouseAdsView banner;
    banner.bannerVisible = true;
    const engine::Picture withBanner = draw(&banner);
    const Difference bannerDiff = compare(draw(), withBanner);
    EXPECT_GT(bannerDiff.count, 0);
    EXPECT_EQ(bannerDiff.minY, 0);  // a bottom strip
    EXPECT_LT(bannerDiff.maxY, H / 5);

    engine::HouseAdsView full;
    full.interstitialVisible = true;
    const engine::HouseAdsLayout l = engine::layoutHouseAds(full, {float(W), float(H)});
    const engine::Picture ad = draw(&full);
    const Rgb close =
        at(ad, int(l.closeButton.center().x), int(l.closeButton.center().y + l.closeButton.height * 0.4f));
    EXPECT_GT(close.r, 200);  // the white close disc
    EXPECT_GT(compare(draw(), ad).count, W * H / 2);
}

TEST_F(DisplayTest, FrameTimeShowsInTheTopLeftCornerOnly) {
    buildPlay();
    rt.runFrame();
    const engine::Picture without = draw();
    renderer->render(rt.scene(), W, H, nullptr, 16.7);
    const Difference d = compare(without, engine::readFramebuffer(W, H));
    ASSERT_GT(d.count, 0);
    EXPECT_LT(d.maxX, W / 2);
    EXPECT_GT(d.minY, H * 9 / 10);
}

TEST_F(DisplayTest, ParticlesOfAPlayingEffectAreDrawnUntilItEnds) {
    buildPlay();
    SceneObject* fx = rt.scene().createObject("Sparks");
    fx->transform().setPosition({-2, 2, 0});
    auto* ps = fx->addComponent<platform::ParticleSystem>();
    ps->setLoop(false);
    ps->setDuration(0.5f);
    rt.runFrame();
    draw();
    EXPECT_EQ(renderer->sceneRenderer().drawnParticles(), 0);
    ps->play();
    rt.runFrames(6);
    const engine::Picture sparks = draw();
    EXPECT_GT(renderer->sceneRenderer().drawnParticles(), 0);
    rt.runFrames(60);
    const engine::Picture after = draw();
    EXPECT_EQ(renderer->sceneRenderer().drawnParticles(), 0);
    EXPECT_GT(compare(sparks, after).count, 0);
}

TEST_F(DisplayTest, ATracerIsDrawnAsAStreakOffItsStartUntilItsLifeEnds) {
    buildPlay();
    SceneObject* o = rt.scene().createObject("Ricochet");
    auto* streak = o->addComponent<platform::Tracer>();
    streak->gravity = 0;
    rt.runFrame();
    const engine::Picture before = draw();
    EXPECT_EQ(renderer->sceneRenderer().drawnParticles(), 0);

    // From the left, above the red capsule, flying right: the streak lies right of where it began.
    streak->launch({-1, 2.6f, 0}, platform::Vector3::right());
    rt.runFrames(6);
    const engine::Picture flying = draw();
    EXPECT_GT(renderer->sceneRenderer().drawnParticles(), 0);
    const Difference d = compare(before, flying);
    EXPECT_GT(d.count, 200);
    const auto start = renderer->sceneRenderer().toScreen({-1, 2.6f, 0});
    const auto head = renderer->sceneRenderer().toScreen(streak->pointAt(streak->age()));
    ASSERT_TRUE(start && head);
    EXPECT_GT(head->x, start->x + 30) << "a tenth of a second at 10 m/s";
    // The changes reach from the start (its glint and sparks) to about the head, and stay near its row.
    EXPECT_LE(d.minX, int(start->x) + 2);
    EXPECT_NEAR(d.maxX, head->x, 25);
    EXPECT_LT(d.maxY - d.minY, int(head->x - start->x));

    rt.runFrames(30);  // past its life
    EXPECT_FALSE(streak->isFlying());
    EXPECT_EQ(compare(before, draw()).count, 0);
    EXPECT_EQ(renderer->sceneRenderer().drawnParticles(), 0);
}

// Copies of one mesh go out in one draw with their own materials; the large surfaces lay down their
// depth first and the sky comes after them: what they hide stays hidden, they themselves show, and
// see-through copies still blend far to near.
TEST_F(DisplayTest, CopiesOfAMeshKeepTheirOwnMaterialsAndTheSkyShowsOnlyAroundTheWall) {
    SceneObject* cam = rt.scene().createObject("Main Camera");
    cam->transform().setPosition({0, 1, -6});
    cam->addComponent<platform::Camera>()->backgroundColor = {0.1f, 0.1f, 0.3f, 1};
    mesh("Wall", platform::MeshKind::Box, {0, 1.5f, 3}, {0.6f, 0.6f, 0.6f, 1}, "stone")
        ->transform()
        .setLocalScale({3, 2, 1});
    // Three boxes of one mesh and texture before the wall, a yellow one behind it.
    const Color colours[] = {{0.9f, 0.1f, 0.1f, 1}, {0.1f, 0.9f, 0.1f, 1}, {0.1f, 0.1f, 0.9f, 1}};
    for (int i = 0; i < 3; ++i)
        mesh("Box", platform::MeshKind::Box, {-1.2f + 1.2f * float(i), -0.5f, 0}, colours[i]);
    mesh("Hidden", platform::MeshKind::Box, {0, 1.5f, 5}, {1, 1, 0, 1});
    // Two see-through quads on the right, the blue one nearer, overlapping.
    mesh("Far Glass", platform::MeshKind::Quad, {1.0f, 0.6f, -1}, {1, 0, 0, 0.5f});
    mesh("Near Glass", platform::MeshKind::Quad, {0.9f, 0.6f, -2}, {0, 0, 1, 0.5f});
    rt.runFrame();
    const engine::Picture p = draw();
    auto pixel = [&](platform::Vector3 world) {
        const auto s = renderer->sceneRenderer().toScreen(world);
        EXPECT_TRUE(s);
        return s ? at(p, int(s->x), int(s->y)) : Rgb{};
    };

    const Rgb red = pixel({-1.2f, -0.5f, -0.5f}), green = pixel({0, -0.5f, -0.5f}),
              blue = pixel({1.2f, -0.5f, -0.5f});
    EXPECT_GT(red.r, red.g + 60);
    EXPECT_GT(green.g, green.r + 60);
    EXPECT_GT(blue.b, blue.r + 60);
    // The wall hides the yellow box and shows its grey stone there; above it, sky.
    for (const Rgb wall : {pixel({0, 1.5f, 2.5f}), pixel({-1.2f, 2.2f, 2.5f})}) {
        EXPECT_LT(std::abs(wall.r - wall.b), 40) << wall.r << " " << wall.g << " " << wall.b;
        EXPECT_LT(std::abs(wall.r - wall.g), 40);
    }
    const Rgb wall = pixel({-1.2f, 2.2f, 2.5f});
    const Rgb sky = at(p, 2, H - 2);
    EXPECT_FALSE(same(sky, wall, 20));
    EXPECT_GT(sky.b, sky.r);
    // Where the glasses overlap the nearer blue lies over the red.
    const Rgb both = pixel({0.8f, 0.6f, -2});
    EXPECT_GT(both.b, both.r);
    EXPECT_GT(both.r, 40);
}

TEST_F(DisplayTest, ScreenshotIsAPngOfTheFrame) {
    buildPlay();
    rt.runFrame();
    const engine::Picture p = draw();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("holdfast-display-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = engine::screenshotName(dir);
    ASSERT_EQ(engine::writePng(p, file), "");
    std::ifstream in(file, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_NE(engine::screenshotName(dir), file);  // the next one does not overwrite it
    EXPECT_NE(engine::writePng(p, dir / "no-such-folder" / "x.png"), "");
    EXPECT_NE(engine::writePng(engine::Picture{}, dir / "empty.png"), "");
    std::filesystem::remove_all(dir);
}

// The program itself on a small data folder: a screenshot run writes the picture after the frames
// asked for, the camera comes from the data, and a scripted click on the button shows in the picture.
TEST(DisplayProgram, ScreenshotRunsWriteThePictureOfTheFrameAskedFor) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("holdfast-display-program-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "save");
    auto write = [&](const fs::path& file, const char* text) { std::ofstream(file) << text; };
    write(dir / "data" / "project.json", R"({"name": "Display probe"})");
    write(dir / "data" / "scene.json", R"({"objects": [
      {"name": "Camera", "position": [0, 1, -6], "components": [
        {"type": "Camera", "fields": {"fieldOfView": 50, "backgroundColor": [0.2, 0.1, 0.1, 1]}}]},
      {"name": "Block", "position": [0, 1, 0], "components": [{"type": "MeshRenderer", "fields": {"mesh": "Sphere"}}]},
      {"name": "Sparks", "position": [-1, 1, -1], "components": [
        {"type": "ParticleSystem", "fields": {"duration": 2, "loop": false}}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Go", "components": [
          {"type": "RectTransform", "fields": {"anchoredPosition": [0, -600], "sizeDelta": [400, 160]}},
          {"type": "Image", "fields": {"sprite": "button", "color": "#3fa34dff"}},
          {"type": "Button", "fields": {"onClick": [{"target": "Sparks", "component": "ParticleSystem", "op": "Play"}]}}
        ]}
      ]}
    ]})");
    write(dir / "click.json", R"({"events": [{"frame": 2, "click": "Canvas/Go"}]})");
    const std::string base = std::string(HOLDFAST_BINARY) + " --data " + (dir / "data").string() +
                             " --save-dir " + (dir / "save").string() + " --window-size 270x480 --frames 10";
    auto run = [&](const std::string& args) {
        return std::system((base + " " + args + " > /dev/null 2>&1").c_str());
    };
    ASSERT_EQ(run("--screenshot " + (dir / "idle.png").string()), 0);
    ASSERT_EQ(run("--screenshot " + (dir / "again.png").string()), 0);
    ASSERT_EQ(
        run("--screenshot " + (dir / "clicked.png").string() + " --input " + (dir / "click.json").string()),
        0);
    auto bytes = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string idle = bytes(dir / "idle.png");
    EXPECT_GT(idle.size(), 1000u);
    EXPECT_EQ(bytes(dir / "again.png"), idle);                               // the same frame every time
    EXPECT_NE(bytes(dir / "clicked.png"), idle);                             // the click played the sparks
    EXPECT_NE(run("--screenshot " + (dir / "none" / "x.png").string()), 0);  // unwritable picture
    EXPECT_EQ(run("--headless --screenshot " + (dir / "y.png").string()), 2 << 8);
    fs::remove_all(dir);
}

}  // namespace
