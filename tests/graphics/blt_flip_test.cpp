// The card flip: which picture shows at which width, and rectangles too narrow to
// narrow any further.
#include "graphics/blt_fixture.h"

namespace tv::test {
namespace {

class BltFlipTest : public cBltFixture {};

TEST_F(BltFlipTest, ThePicturesNarrowAndWidenInTurn)
{
    struct Case { int w, t, dir; const char* expected; };
    const Case cases[] = {
        {8, 0, 0, "AAAAAAAA"},  // first picture, full width
        {8, 3, 0, "...AA..."},  // first, squeezed to w - 2(u - 1)
        {8, 4, 0, "...BB..."},  // second, as narrow
        {8, 7, 0, "BBBBBBBB"},  // second, full width again
        {8, 12, 0, "...AA..."}, // first widening
        {7, 3, 0, "..AAA.."},   // odd width: the switch comes one step later
        {7, 4, 0, ".BBBBB."},
        {1, 5, 0, "A......."},  // one pixel wide: nothing to narrow
        {0, 5, 0, "........"},
        {8, 3, 1, "AAAAAAAA"},  // vertical on one row: nothing to narrow
        {8, 3, 2, "........"},  // no such direction
    };
    ASSERT_TRUE(Start(1, 32, 1));
    DDSURFACEDATA first{}, second{}, dst{};
    MakeRow(first, "AAAA");
    MakeRow(second, "BBBB");
    for (const Case& c : cases) {
        MakeRow(dst, std::string(c.w > 1 ? c.w : 8, '.'), 0, 0);
        DDBltFlip(&dst, 0, 0, c.w, 1, &first, 0, 0, &second, 0, 0, 4, 1, 0, c.t, c.dir);
        EXPECT_EQ(ReadRow(dst), c.expected) << "w " << c.w << " t " << c.t << " dir " << c.dir;
        DDFreeSurface(&dst);
    }
    DDFreeSurface(&first);
    DDFreeSurface(&second);
}

} // namespace
} // namespace tv::test
