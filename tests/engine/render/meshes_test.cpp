// Renderer parts that need no GL context: meshes, procedural textures, sprite icons, the house-ads
// layout and the window options of the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/meshes.h"
#include "engine/render/textures.h"
#include "engine/render/ui_draw.h"

namespace {

using platform::MeshKind;
using platform::Vector3;

// The vertices form a plain triangle list, three in a row per triangle with none shared, so each
// triangle can carry its own normal. The table gives the expected bounds, and the loop checks
// winding, normal and outward direction for every triangle of every kind.
TEST(RenderMeshes, EveryKindIsClosedFlatShadedAndSizedLikeTheBuiltIns) {
    struct Case {
        MeshKind kind;
        Vector3 min, max;
        Vector3 centre;  // a point inside: every face normal points away from it
    };
    // The centre has to lie strictly behind every face. The cone's base is at y = 0, so the origin
    // would lie in the base's own plane and give a dot product of 0, which fails the check; 0.3 up
    // is inside. Quad and Plane have no inside, so their point fixes the visible side: from (0, 0,
    // 1) the quad must face -z, and from (0, -1, 0) the plane must face +y.
    const Case cases[] = {
        {MeshKind::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}},
        {MeshKind::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}},
        {MeshKind::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, {0, 0, 0}},
        {MeshKind::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, {0, 0, 0}},
        {MeshKind::Cone, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, {0, 0.3f, 0}},
        {MeshKind::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 1}},
        {MeshKind::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(platform::meshKindName(c.kind)));
        const engine::MeshData m = engine::buildMesh(c.kind);
        // Without this, an empty mesh would skip the triangle loop and pass its checks unexamined.
        ASSERT_FALSE(m.vertices.empty());
        EXPECT_EQ(m.vertices.size() % 3, 0u);
        EXPECT_LT(m.vertices.size(), 3000u);  // low poly
        // This is the length of the corner difference over all three axes together. The slack lets
        // a low poly round shape fall a little short of its true radius: 0.01 short in both x and
        // z gives about 0.014 and passes.
        EXPECT_NEAR((m.boundsMin - c.min).magnitude(), 0, 0.02f);
        EXPECT_NEAR((m.boundsMax - c.max).magnitude(), 0, 0.02f);
        for (std::size_t i = 0; i < m.vertices.size(); i += 3) {
            const engine::MeshVertex* t = &m.vertices[i];
            EXPECT_NEAR(t[0].normal.magnitude(), 1, 1e-4f);
            // Flat: one normal per triangle, across the triangle's plane, pointing outward.
            EXPECT_TRUE(t[0].normal == t[1].normal && t[1].normal == t[2].normal);
            // The cross product depends on the vertex order, so this ties the winding to the
            // stored normal. Swapping two vertices flips it and the dot product becomes -1; 0.999
            // allows about 2.6 degrees between the two.
            const Vector3 face = Vector3::Cross(t[1].position - t[0].position, t[2].position - t[0].position);
            EXPECT_GT(Vector3::Dot(face.normalized(), t[0].normal), 0.999f);
            // The triangle's centroid seen from the inside point must lie on the side the normal
            // points to. On the box's +x face the centroid has x = 0.5, so with normal (1, 0, 0)
            // the dot product is 0.5.
            const Vector3 mid = (t[0].position + t[1].position + t[2].position) / 3.0f;
            EXPECT_GT(Vector3::Dot(mid - c.centre, t[0].normal), 0);
        }
    }
}

TEST(RenderTextures, NamesPickTheirPatternAndAlwaysTheSameOne) {
    // The reference image for the whole test: a second call must match it byte for byte, and each
    // other name must differ from it.
    const engine::TextureImage bricks = engine::makeProceduralTexture("bricks");
    // Four bytes per pixel. The cast comes first so the whole product is computed in size_t.
    ASSERT_EQ(bricks.rgba.size(), std::size_t(bricks.width) * bricks.height * 4);
    EXPECT_EQ(engine::makeProceduralTexture("bricks").rgba, bricks.rgba);
    const std::vector<std::string> names = {"stripes", "water",   "stone",  "wood",
                                            "lava",    "checker", "mystery"};
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        const engine::TextureImage t = engine::makeProceduralTexture(n);
        EXPECT_NE(t.rgba, bricks.rgba);
        // A pattern, not a flat colour.
        bool varies = false;
        // Starts at the second pixel and compares red, green and blue with the first pixel,
        // stopping at the first difference. Alpha is left out, so a change in transparency alone
        // does not count as a pattern.
        for (std::size_t i = 4; i < t.rgba.size() && !varies; i += 4)
            varies = !std::equal(&t.rgba[i], &t.rgba[i] + 3, &t.rgba[0]);
        EXPECT_TRUE(varies);
    }
    EXPECT_NE(engine::makeProceduralTexture("moss").rgba, engine::makeProceduralTexture("sand").rgba);
}

// The aim marker's signs: bright strokes on a clear ground, each its own shape.
TEST(RenderTextures, MarkerSignsAreDistinctShapesOnAClearGround) {
    const std::vector<std::string> signs = {"ring",         "dashed ring", "cross",    "chevron up",
                                            "chevron down", "diamond",     "hourglass"};
    // Maps -1..1 to a pixel and returns its alpha, the fourth byte. At a width of 64, x = 0 gives
    // column 32, while x = 1 gives 64, which the clamp brings back to 63. Row 0 is y = -1.
    auto alphaAt = [](const engine::TextureImage& t, float x, float y) {  // x, y in [-1, 1]
        const int px = std::clamp(int((x + 1) * 0.5f * float(t.width)), 0, t.width - 1);
        const int py = std::clamp(int((y + 1) * 0.5f * float(t.height)), 0, t.height - 1);
        return t.rgba[(std::size_t(py) * std::size_t(t.width) + std::size_t(px)) * 4 + 3];
    };
    // Holds the pixels of every sign so far. Comparing each new sign with all of them covers every
    // pair.
    std::vector<std::vector<std::uint8_t>> seen;
    for (const std::string& n : signs) {
        SCOPED_TRACE(n);
        const engine::TextureImage t = engine::makeProceduralTexture(n);
        EXPECT_EQ(alphaAt(t, -0.97f, -0.97f), 0) << "a clear corner";
        EXPECT_EQ(alphaAt(t, 0.97f, 0.97f), 0) << "a clear corner";
        bool bright = false;
        for (std::size_t i = 0; i < t.rgba.size() && !bright; i += 4)
            bright = t.rgba[i] == 255 && t.rgba[i + 3] == 255;
        EXPECT_TRUE(bright) << "a white stroke the material's colour tints";
        for (const auto& other : seen) EXPECT_NE(t.rgba, other);
        seen.push_back(t.rgba);
    }
    // The dashed ring is broken on the ring's circle: clear in a gap, solid in a dash.
    const engine::TextureImage dashed = engine::makeProceduralTexture("Dashed Ring");
    // The points sit at radius 0.68, 18 degrees either side of the x axis: about (0.647, -0.210)
    // in the gap and (0.647, 0.210) in the dash. The angles are in radians for cos and sin.
    const float gap = -18.0f * 3.14159265f / 180.0f, dash = 18.0f * 3.14159265f / 180.0f;
    EXPECT_EQ(alphaAt(dashed, 0.68f * std::cos(gap), 0.68f * std::sin(gap)), 0);
    EXPECT_EQ(alphaAt(dashed, 0.68f * std::cos(dash), 0.68f * std::sin(dash)), 255);
    // The cross is solid where its strokes meet; the ring's middle dot too; the diamond is hollow.
    EXPECT_EQ(alphaAt(engine::makeProceduralTexture("cross"), 0, 0), 255);
    EXPECT_EQ(alphaAt(engine::makeProceduralTexture("ring"), 0, 0), 255);
    EXPECT_EQ(alphaAt(engine::makeProceduralTexture("diamond"), 0, 0), 0);
}

TEST(RenderIcons, SpriteNamesNameIconsOnlyAsWholeWords) {
    // Words end at underscores, hyphens, case changes and digits, so "IconCoin", "icon-coins" and
    // "lock2" all match, the plural too. "background" and "backpack" must not match on a part of
    // the word. "skin_scout" and "skin_mason" get icons other than the one for "skin" alone, so
    // the more specific word wins.
    const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases = {
        {"coin", 0xf111},         {"IconCoin", 0xf111},         {"icon-coins", 0xf111},
        {"sound_off", 0xf026},    {"SoundOn", 0xf028},          {"btn_settings", 0xf013},
        {"lock2", 0xf023},        {"background", std::nullopt}, {"panel", std::nullopt},
        {"button", std::nullopt}, {"", std::nullopt},           {"backpack", std::nullopt},
        {"skin_scout", 0xf1e5},   {"skin_mason", 0xf1b2},       {"skin", 0xf007},
    };
    for (const auto& [name, icon] : cases) EXPECT_EQ(engine::iconForSprite(name), icon) << name;
}

// Sibling shop items share a glyph but not a colour.
TEST(RenderIcons, MaterialWordsTintTheGlyph) {
    // One name uses an underscore and the other capitals, so the material word has to be found in
    // both spellings.
    const platform::Color wood = engine::tintForSprite("arrow_wood");
    const platform::Color gold = engine::tintForSprite("ArrowGold");
    EXPECT_NE(wood.b, gold.b);
    // The material word alone decides the tint; the item name before it changes nothing.
    EXPECT_EQ(engine::tintForSprite("crossbow_steel").b, engine::tintForSprite("steel").b);
    // "woodland" is not wood: untinted.
    const platform::Color plain = engine::tintForSprite("woodland");
    // With channels no higher than 1, a sum of 4 is reached only when all four are 1, which is
    // opaque white.
    EXPECT_EQ(plain.r + plain.g + plain.b + plain.a, 4.0f);
}

TEST(RenderAds, BannerAndFullScreenAdsAreLaidOutOnTheScreen) {
    engine::HouseAdsView v;
    // Nothing is visible yet, and a width of 0 is how the layout says that a part is absent.
    EXPECT_EQ(engine::layoutHouseAds(v, {540, 960}).banner.width, 0);
    v.bannerVisible = true;
    engine::HouseAdsLayout l = engine::layoutHouseAds(v, {540, 960});
    // y grows upward, so 0 puts the default banner at the bottom edge. With Top the same height of
    // 75 ends at 960, which puts y at 885.
    EXPECT_EQ(l.banner.y, 0);
    EXPECT_EQ(l.banner.width, 540);
    EXPECT_NEAR(l.banner.height, 75, 0.01f);
    EXPECT_EQ(l.closeButton.width, 0);
    v.bannerPosition = platform::BannerPosition::Top;
    l = engine::layoutHouseAds(v, {540, 960});
    EXPECT_NEAR(l.banner.y + l.banner.height, 960, 0.01f);
    // The banner flag stays set, so the full-screen ad is laid out while a banner is also asked
    // for.
    v.rewardedVisible = true;
    l = engine::layoutHouseAds(v, {540, 960});
    EXPECT_EQ(l.fullScreen.height, 960);
    EXPECT_GT(l.closeButton.width, 40);  // big enough for a finger
    // 270 and 480 are half the screen's width and height, so the button's centre must lie in the
    // upper right quarter.
    EXPECT_GT(l.closeButton.center().x, 270);
    EXPECT_GT(l.closeButton.center().y, 480);
    EXPECT_LE(l.closeButton.x + l.closeButton.width, 540);
}

TEST(RenderCamera, ViewLooksAlongTheForwardAxis) {
    const engine::CameraView v =
        engine::makeCameraView({0, 1, -10}, platform::Quaternion::identity(), 60, 0.3f, 100, 0.5f);
    // Divides by w to get normalised device coordinates. That is meaningful only for points in
    // front of the camera, where w is positive.
    auto clip = [&](Vector3 p) {
        const glm::vec4 c = v.viewProjection * glm::vec4(p.x, p.y, p.z, 1);
        return glm::vec3(c) / c.w;
    };
    // The camera is at z = -10 with no rotation, so this point is ten units straight ahead and
    // must land in the middle of the view, with a depth inside GL's -1..1 range.
    const glm::vec3 ahead = clip({0, 1, 0});
    EXPECT_NEAR(ahead.x, 0, 1e-5f);
    EXPECT_NEAR(ahead.y, 0, 1e-5f);
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);
    EXPECT_GT(clip({1, 1, 0}).x, 0);  // right stays right
    EXPECT_GT(clip({0, 2, 0}).y, 0);  // up stays up
    // Ten units behind the camera. The raw clip coordinates are used because dividing by a
    // negative w would flip the signs and hide which side the point is on.
    const glm::vec4 behind = v.viewProjection * glm::vec4(0, 1, -20, 1);
    EXPECT_LT(behind.w, 0);
}

}  // namespace
