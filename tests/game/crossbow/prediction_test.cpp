// The aim preview's dots: count, spacing, the crawl, and when they are shown.
#include "game/crossbow/crossbow_fixture.h"

namespace testgame {
namespace {

class PredictionTest : public CrossbowFixture {
  protected:
    // Positions come in the order of the points list, so index i can be compared with the i-th
    // expected distance.
    std::vector<Vector3> dotPositions() const {
        std::vector<Vector3> out;
        for (const auto& d : prediction->points) out.push_back(d->transform().position());
        return out;
    }
};

// Dots sit one unit apart from the offset on, and a last one marks the end of the path. With
// length 10 and offset 0.4 that gives 0.4, 1.4 up to 9.4 and then 10, eleven in all. A path of no
// length gets a single dot.
TEST_F(PredictionTest, DotsSpanThePathFromTheOffsetAndGatherAtItsEnd) {
    buildRig();
    startSessionFrame();
    const struct {
        const char* what;
        std::vector<Vector3> points;
        float offset;
        std::vector<float> distances;
    } cases[] = {
        {"10 units, offset 0",
         {{0, 0, 0}, {0, 0, 3}, {0, 0, 6}, {0, 0, 10}},
         0,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"10 units, offset 0.4",
         {{0, 0, 0}, {0, 0, 3}, {0, 0, 6}, {0, 0, 10}},
         0.4f,
         {0.4f, 1.4f, 2.4f, 3.4f, 4.4f, 5.4f, 6.4f, 7.4f, 8.4f, 9.4f, 10}},
        {"zero length", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0, {0}},
        // Away from the origin rounding in the curve once made a sliver of length, and two dots.
        {"zero length away from the pivot",
         {{0.3f, 1.7f, 4.1f}, {0.3f, 1.7f, 4.1f}, {0.3f, 1.7f, 4.1f}, {0.3f, 1.7f, 4.1f}},
         0,
         {0}},
    };
    for (const auto& c : cases) {
        path->setControlPoints(c.points);
        prediction->startOffset = c.offset;
        // With no crawl speed the distances depend on the offset of the case alone.
        prediction->MoveSpeed = 0;
        prediction->DrawPredict();
        const std::vector<Vector3> got = dotPositions();
        ASSERT_EQ(got.size(), c.distances.size()) << c.what;
        // The expected place goes through the path's own pointAtDistance, so this checks distances
        // along the curve and not the curve's shape.
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], path->pointAtDistance(c.distances[i])) << c.what << " dot " << i;
        for (const auto& d : prediction->points) EXPECT_EQ(d->parent(), dots);
    }
}

// At speed 0.6 and 60 frames per second the offset grows by 0.01 per frame, which is the step the
// checks below count in.
TEST_F(PredictionTest, DotsShowOnlyWhileAShotIsPossibleAndTheCrawlPausesMeanwhile) {
    buildRig();
    prediction->MoveSpeed = 0.6f;
    rt.runFrame();
    EXPECT_TRUE(prediction->points.empty()) << "no session yet";
    startSessionFrame();
    rt.runFrame();
    EXPECT_EQ(prediction->points.size(), 11u);
    EXPECT_NEAR(prediction->startOffset, 0.01f, 1e-5);

    // Together with the frame above this makes 150 frames: 150 * 0.01 = 1.5, and taking off one
    // spacing of 1 leaves 0.5.
    rt.runFrames(149);  // 1.5 spacings: the offset wraps by one spacing
    EXPECT_NEAR(prediction->startOffset, 0.5f, 1e-3);

    tap();
    const float before = prediction->startOffset;
    rt.runFrame();
    EXPECT_TRUE(prediction->points.empty()) << "the first frame after a shot shows no dots";
    EXPECT_FLOAT_EQ(prediction->startOffset, before) << "the crawl pauses";
    // The wait may take several frames, yet the offset may have grown by one step only: the frame
    // that brings the dots back is the first to move it again.
    ASSERT_TRUE(runUntil([&] { return !prediction->points.empty(); }));
    EXPECT_NEAR(prediction->startOffset, before + 0.01f, 1e-4) << "the crawl continued from where it paused";
    rt.runFrame();
    // A redraw must replace the dot objects. If the old ones stayed, the parent would have more
    // children than the list has points.
    EXPECT_EQ(dots->children().size(), prediction->points.size()) << "last frame's dots are gone";
}

// The control points are relative to the preview, which moves to the pivot, so the pivot's own
// offset doesn't show up in them. Each inner point is its end's offset plus its control offset:
// {0,0,1} + {0,2,2} = {0,2,3} at the start, and {0,0,9} + {0,1,-2} = {0,1,7} at the end.
TEST_F(PredictionTest, SetPointsLaysThePathOutFromThePivot) {
    buildRig();
    pivot->transform().setLocalPosition({0, 0.5f, 0.2f});
    prediction->startPointOffset = {0, 0, 1};
    prediction->startPointControlPoint = {0, 2, 2};
    prediction->finalPointOffset = {0, 0, 9};
    prediction->endPointControlPoint = {0, 1, -2};
    prediction->setPoints();
    EXPECT_EQ(prediction->transform()->position(), pivot->transform().position());
    EXPECT_EQ(path->controlPoint(0), (Vector3{0, 0, 1}));
    EXPECT_EQ(path->controlPoint(1), (Vector3{0, 2, 3}));
    EXPECT_EQ(path->controlPoint(2), (Vector3{0, 1, 7}));
    EXPECT_EQ(path->controlPoint(3), (Vector3{0, 0, 9}));
}

}  // namespace
}  // namespace testgame
