/*
 * Checks the text form of a window's size and place and the arithmetic that centres a window,
 * without opening one. parse_geometry takes the screen's size along with the text, because an
 * offset after a minus counts from the right or bottom edge. geometry_text writes the form that
 * parse_geometry reads, and default_geometry is held to the same downward rounding as
 * centred_origin.
 */
#include "window_geometry.h"

#include <gtest/gtest.h>

#include <tuple>

namespace bank_draft {
namespace {


TEST(GeometryText, ReadsOnlyTheFullForm)
{
    // A minus measures from the far edge: 1000x600-10-20 gives x = 1920 - 1000 - 10 = 910 and y =
    // 1080 - 600 - 20 = 460. With --10 the distance itself is negative, so x = 1920 - 1000 + 10 =
    // 930. The +-88 form is a negative distance from the left edge.
    struct Case {
        const char* text;
        std::optional<WindowGeometry> expected;
    };
    // On a 1920 x 1080 screen.
    const Case cases[] = {
        {"1200x700+360+190", WindowGeometry{1200, 700, 360, 190}},
        {"1200x700+-88+0", WindowGeometry{1200, 700, -88, 0}},
        {"1000x600-10-20", WindowGeometry{1000, 600, 910, 460}},  // right and bottom edges
        {"1000x600--10+0", WindowGeometry{1000, 600, 930, 0}},
        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"1200x700", std::nullopt},
        {"1200x700+1", std::nullopt},
        {"x700+1+1", std::nullopt},
        {"1200X700+1+1", std::nullopt},
        {" 1200x700+1+1", std::nullopt},
        {"1200x700+1+1 ", std::nullopt},
        {"1200x700+1+1+1", std::nullopt},
        {"1200x700++1+1", std::nullopt},
        {"1200x700+1.5+1", std::nullopt},
        {"0x700+1+1", std::nullopt},
        {"1200x0+1+1", std::nullopt},
        {"99999999999x700+1+1", std::nullopt},
        {"-1200x700+1+1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_geometry(c.text, 1920, 1080), c.expected) << c.text;
}

TEST(GeometryText, WritesWhatItReads)
{
    for (const WindowGeometry& g : {WindowGeometry{1200, 700, 360, 190}, WindowGeometry{901, 501, -88, -3}}) {
        const std::string text = geometry_text(g);
        EXPECT_EQ(parse_geometry(text, 1920, 1080), g) << text;
    }
    // The plus stays in front of a negative offset; a bare -88 would read back as a distance from
    // the right edge.
    EXPECT_EQ(geometry_text({1200, 700, -88, 4}), "1200x700+-88+4");
}

TEST(GeometryText, CentringRoundsDown)
{
    // Half the leftover space, floored: 1079 - 1160 = -81 gives -41, where C++ integer division
    // would cut to -40.
    const std::tuple<int, int, int> place[] = {{1920, 1756, 82}, {1080, 1160, -40}, {1079, 1160, -41}, {7, 0, 3}};
    for (auto [screen, window, offset] : place)
        EXPECT_EQ(centred_origin(screen, window), offset) << screen << " " << window;
}

TEST(GeometryText, DefaultIsCentredRoundedDown)
{
    struct Case {
        int sw, sh;
        WindowGeometry expected;
    };
    // The size stays 1200x700 even on a smaller screen, so the origin goes negative: (800 - 1200)
    // / 2 = -200.
    const Case cases[] = {
        {1920, 1080, {1200, 700, 360, 190}},
        {1024, 768, {1200, 700, -88, 34}},  // 176 pixels too narrow
        {1025, 701, {1200, 700, -88, 0}},   // -87.5 rounds down
        {800, 600, {1200, 700, -200, -50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(default_geometry(c.sw, c.sh), c.expected) << c.sw << "x" << c.sh;
}

}  // namespace
}  // namespace bank_draft
