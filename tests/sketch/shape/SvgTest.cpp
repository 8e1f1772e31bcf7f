/*
 * Checks SVG reading at two levels. The lower one hands text straight to nsvgParse and compares
 * the resulting lists of shapes, paths and cubic points with values worked out in tables. The
 * upper one runs ShapeParser on a folder or on SVG text and looks at the SvgShape it gives: groups
 * of lines scaled to a unit square, plus anchors. Folder tests first build a Library, which writes
 * files to disk and points the shared BrushFileManager at them, so it has to be alive before a
 * parser is made and until the test ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../../support/CommaDecimalLocale.h"
#include "BrushShape.pb.h"
#include "ShapeFixture.h"
#include "brush2/io/BrushFileManager.h"
#include "brush2/shape/SvgLineShape.h"
#include "brush2/shape/SvgShape.h"
#include "brush2/shape/addins/svg/SvgReader.h"
#include "brush2/shape/anchor/LuaAnchor.h"
#include "brush2/shape/factory/ShapeFactory.h"

using namespace Brush2;

namespace {

// Owns the parsed image from construction to destruction. A copy would free the same image twice,
// so keep it as a local and don't pass it by value.
struct Parsed {
    // The second argument replaces the default width and height altogether, so a test can also
    // give a root with nothing but a viewBox.
    explicit Parsed(const std::string& body, const std::string& size = "width=\"100\" height=\"100\"")
    {
        // The document stays in a member because nsvgParse is given a writable buffer, not a
        // constant one.
        text = "<svg xmlns=\"http://www.w3.org/2000/svg\" " + size + ">" + body + "</svg>";
        image = nsvgParse(text.data(), "px", 96);
    }
    ~Parsed() { nsvgDelete(image); }
    // Returns x, y pairs in one flat vector. A path of n cubics has 3n + 1 points, hence 6n + 2
    // floats: one line gives 8. A null image or an index past the end gives an empty vector, so
    // callers that index the result directly depend on the path being there.
    std::vector<float> points(int shape = 0, int path = 0) const
    {
        NSVGshape* s = image ? image->shapes : nullptr;
        for (int i = 0; s && i < shape; ++i) s = s->next;
        NSVGpath* p = s ? s->paths : nullptr;
        for (int i = 0; p && i < path; ++i) p = p->next;
        return p ? std::vector<float>(p->pts, p->pts + 2 * p->npts) : std::vector<float>{};
    }
    // A failed parse counts as 0 too, so a test that expects no shapes from a valid document has
    // to check the image for null as well.
    int shapes() const
    {
        int n = 0;
        for (NSVGshape* s = image ? image->shapes : nullptr; s; s = s->next) ++n;
        return n;
    }
    std::string text;
    NSVGimage* image;
};

void expectPoints(const std::vector<float>& got, const std::vector<float>& want, const std::string& what)
{
    // Guards the indexing below. ASSERT leaves this helper but not the test that called it, so a
    // table loop goes on to its next case.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << what << " at " << i;
}

}  // namespace

// Every command, relative and absolute, against cubics worked out by hand.
TEST(SvgReader, PathCommandsBecomeCubics)
{
    // A straight line becomes a cubic with its controls at the thirds: 10 to 40 gives 20 and 30. A
    // quadratic's controls lie two thirds of the way to its own control: Q30 0 30 30 from the
    // origin gives (20, 0) and (30, 10). S and T mirror the previous control about the current
    // point: (20, 10) about (30, 30) gives (40, 50).
    struct Case {
        std::string d;
        std::vector<float> pts;
    } cases[] = {
        {"M10 20 L40 20", {10, 20, 20, 20, 30, 20, 40, 20}},
        {"m10 20 l30 0", {10, 20, 20, 20, 30, 20, 40, 20}},
        {"M0 0 H30", {0, 0, 10, 0, 20, 0, 30, 0}},
        {"M0 0 v-30", {0, 0, 0, -10, 0, -20, 0, -30}},
        {"M0 0 C10 0 20 10 30 30", {0, 0, 10, 0, 20, 10, 30, 30}},
        {"M0 0 c10 0 20 10 30 30 s20 30 30 30", {0, 0, 10, 0, 20, 10, 30, 30, 40, 50, 50, 60, 60, 60}},
        {"M0 0 Q30 0 30 30", {0, 0, 20, 0, 30, 10, 30, 30}},
        {"M0 0 Q30 0 30 30 T30 60", {0, 0, 20, 0, 30, 10, 30, 30, 30, 50, 30, 60, 30, 60}},
        {"M0 0 L10 0 10 10", {0, 0, 3.3333f, 0, 6.6667f, 0, 10, 0, 10, 3.3333f, 10, 6.6667f, 10, 10}},
        {"M0,0l5-5", {0, 0, 1.6667f, -1.6667f, 3.3333f, -3.3333f, 5, -5}},
    };
    for (const Case& c : cases) {
        Parsed p("<path d=\"" + c.d + "\"/>");
        ASSERT_NE(p.image, nullptr);
        expectPoints(p.points(), c.pts, c.d);
    }
}

// The program runs under the user's locale (the application takes it from the environment): a
// file's numbers keep their decimal point where that locale writes a comma.
TEST(SvgReader, NumbersIgnoreADecimalCommaLocale)
{
    // Has to come before any parsing, and stays in scope so that all the cases below run under it.
    zuv::test::CommaDecimalLocale comma;
    ASSERT_TRUE(comma.active()) << "localedef could not make the de_DE locale";
    // Without this probe the cases could pass under a locale that writes a point, and would prove
    // nothing.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5");  // the locale is in force
    // Covers the forms a number may take: no leading zero, a sign that also ends the number before
    // it (.5-.25), and an exponent in either case.
    struct Case {
        std::string d;
        std::vector<float> pts;
    } cases[] = {
        {"M1.5 0 L4.5 0", {1.5f, 0, 2.5f, 0, 3.5f, 0, 4.5f, 0}},
        {"M.5-.25 L3.5-.25", {0.5f, -0.25f, 1.5f, -0.25f, 2.5f, -0.25f, 3.5f, -0.25f}},
        {"M+1.25 0 L-1.75 0", {1.25f, 0, 0.25f, 0, -0.75f, 0, -1.75f, 0}},
        {"M1e1 0 L2.5e1 0", {10, 0, 15, 0, 20, 0, 25, 0}},
        {"M0 0 L3.0E-1 0.6", {0, 0, 0.1f, 0.2f, 0.2f, 0.4f, 0.3f, 0.6f}},
    };
    for (const Case& c : cases) {
        Parsed p("<path d=\"" + c.d + "\"/>");
        ASSERT_NE(p.image, nullptr);
        expectPoints(p.points(), c.pts, c.d);
    }
    // The root's size attributes are numbers as well, so they are checked under the same locale as
    // the path data.
    Parsed sized("<path d=\"M0 0 L1 0\"/>", "width=\"2.5\" height=\"1.25\"");
    ASSERT_NE(sized.image, nullptr);
    EXPECT_FLOAT_EQ(sized.image->width, 2.5f);
    EXPECT_FLOAT_EQ(sized.image->height, 1.25f);
}

TEST(SvgReader, ArcsAndClosedPaths)
{
    // Distance from a quarter circle's end to its cubic control, for radius 10: about 5.523.
    const float k = 0.5522847f * 10;
    Parsed half("<path d=\"M0 0 A10 10 0 0 1 20 0\"/>");  // through (10, -10) on screen
    // A half circle comes out as two quarter cubics sharing (10, -10), so 7 points.
    expectPoints(half.points(), {0, 0, 0, -k, 10 - k, -10, 10, -10, 10 + k, -10, 20, -k, 20, 0}, "arc");
    Parsed other("<path d=\"M0 0 a10 10 0 0 0 20 0\"/>");  // the other way: through (10, 10)
    // Index 7 is the y of the fourth point, where the first quarter ends.
    EXPECT_NEAR(other.points()[7], 10, 1e-3);
    Parsed flat("<path d=\"M0 0 A0 5 0 0 1 9 0\"/>");  // a zero radius is a line
    expectPoints(flat.points(), {0, 0, 3, 0, 6, 0, 9, 0}, "flat arc");
    // In 0120 the two flags are one digit each, 0 and 1, and the x that follows is 20. Read as a
    // single number the end point would be wrong, so the last two floats are checked.
    Parsed flags("<path d=\"M0 0a10 10 0 0120 0\"/>");  // flags written without separators
    EXPECT_NEAR(flags.points().back(), 0, 1e-3);
    EXPECT_NEAR(flags.points()[flags.points().size() - 2], 20, 1e-3);
    Parsed closed("<path d=\"M0 0 L10 0 L10 10 Z\"/>");
    EXPECT_EQ(closed.image->shapes->paths->closed, 1);
    // Two drawn lines and the closing one make three cubics: 10 points, 20 floats.
    EXPECT_EQ(closed.points().size(), 20u);  // the closing line back to the start
    EXPECT_NEAR(closed.points().back(), 0, 1e-6);
}

TEST(SvgReader, BasicShapes)
{
    const float k = 0.5522847f;
    // Only the start of the outline is compared; the point count vouches for the rest at three per
    // cubic plus one. A plain rect has 4 lines, so 13; rounded corners add 4 cubics, so 25; the
    // polygon's closing line makes it 10 where the polyline has 7.
    struct Case {
        std::string element;
        std::vector<float> head;  // the first points
        int npts;
        bool closed;
    } cases[] = {
        {"<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>", {10, 20, 20, 20, 30, 20, 40, 20}, 13, true},
        {"<rect x=\"0\" y=\"0\" width=\"40\" height=\"20\" rx=\"5\"/>",
         {5, 0, 15, 0, 25, 0, 35, 0},
         25,
         true},
        {"<circle cx=\"50\" cy=\"50\" r=\"10\"/>",
         {60, 50, 60, 50 + 10 * k, 50 + 10 * k, 60, 50, 60},
         13,
         true},
        {"<ellipse cx=\"0\" cy=\"0\" rx=\"20\" ry=\"10\"/>",
         {20, 0, 20, 10 * k, 20 * k, 10, 0, 10},
         13,
         true},
        {"<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"9\"/>", {0, 0, 0, 3, 0, 6, 0, 9}, 4, false},
        {"<polyline points=\"0,0 3,0 3,3\"/>", {0, 0, 1, 0, 2, 0, 3, 0}, 7, false},
        {"<polygon points=\"0,0 3,0 3,3\"/>", {0, 0, 1, 0, 2, 0, 3, 0}, 10, true},
    };
    for (const Case& c : cases) {
        Parsed p(c.element);
        // Has to stop the test on failure, since the lines below follow the shape and path
        // pointers unchecked.
        ASSERT_EQ(p.shapes(), 1) << c.element;
        std::vector<float> pts = p.points();
        EXPECT_EQ(static_cast<int>(pts.size() / 2), c.npts) << c.element;
        // Resizing would pad a path that is too short with zeros, which is why the count is
        // checked before it.
        pts.resize(c.head.size());
        expectPoints(pts, c.head, c.element);
        EXPECT_EQ(p.image->shapes->paths->closed != 0, c.closed) << c.element;
    }
    // Sizes that enclose nothing leave no shape behind, not even an empty one.
    Parsed none("<rect width=\"0\" height=\"5\"/><circle r=\"-1\"/>");
    EXPECT_EQ(none.shapes(), 0);
}

TEST(SvgReader, TransformsUnitsViewBoxAndVisibility)
{
    // The transform sits on the group, so it must reach the path inside. A list applies its last
    // entry first: translate(100) scale(2) takes 10 to 20 and then to 120, not to 220. With a
    // centre, rotate(90 10 10) turns the offset (0, -10) into (10, 0), giving (20, 10).
    struct Case {
        std::string transform;
        float x, y;  // the image of (10, 0)
    } cases[] = {
        {"translate(5 7)", 15, 7},           {"scale(2,3)", 20, 0},           {"rotate(90)", 0, 10},
        {"rotate(90 10 10)", 20, 10},        {"matrix(1 0 0 1 -10 0)", 0, 0}, {"skewY(45)", 10, 10},
        {"translate(100) scale(2)", 120, 0},
    };
    for (const Case& c : cases) {
        Parsed p("<g transform=\"" + c.transform + "\"><path d=\"M10 0 L20 0\"/></g>");
        EXPECT_NEAR(p.points()[0], c.x, 1e-3) << c.transform;
        EXPECT_NEAR(p.points()[1], c.y, 1e-3) << c.transform;
    }
    // At 96 units per inch, 72pt, 6pc, 25.4mm and 2.54cm are each one inch, 96. A percentage is
    // taken of the viewBox side, 50% of 200 being 100, and a missing width and height fall back to
    // the viewBox size.
    struct Size {
        std::string attrs;
        float w, h;
    } sizes[] = {{"width=\"2in\" height=\"72pt\"", 192, 96},
                 {"width=\"6pc\" height=\"25.4mm\"", 96, 96},
                 {"width=\"2.54cm\" height=\"10px\"", 96, 10},
                 {"viewBox=\"0 0 50 25\"", 50, 25},
                 {"width=\"50%\" height=\"100%\" viewBox=\"0 0 200 100\"", 100, 100}};
    for (const Size& s : sizes) {
        Parsed p("", s.attrs);
        ASSERT_NE(p.image, nullptr) << s.attrs;
        EXPECT_NEAR(p.image->width, s.w, 1e-3) << s.attrs;
        EXPECT_NEAR(p.image->height, s.h, 1e-3) << s.attrs;
    }
    Parsed boxed("<path d=\"M50 25 L100 50\"/>", "width=\"200\" height=\"100\" viewBox=\"0 0 100 50\"");
    // The 100 x 50 viewBox fills a 200 x 100 drawing, so coordinates double: 50 becomes 100.
    EXPECT_NEAR(boxed.points()[0], 100, 1e-3);
    Parsed hidden(
        "<path d=\"M0 0 L1 1\" display=\"none\"/><g style=\"visibility: hidden\"><path d=\"M0 0 L1 1\"/>"
        "<path d=\"M0 0 L1 1\" visibility=\"visible\"/></g><path d=\"M0 0 L1 1\"/>");
    // Hidden shapes stay in the list with their visible flag cleared. A child inherits its group's
    // hidden state but may switch itself back on, as the third path does.
    ASSERT_EQ(hidden.shapes(), 4);
    std::vector<int> flags;
    for (NSVGshape* s = hidden.image->shapes; s; s = s->next) flags.push_back(s->flags & NSVG_FLAGS_VISIBLE);
    EXPECT_EQ(flags, (std::vector<int>{0, 0, 1, 1}));
}

TEST(SvgReader, BadInputIsRefusedOrSkipped)
{
    Parsed unknown("<foo><path d=\"M0 0 L1 1\"/></foo><defs><path d=\"M0 0 L1 1\"/></defs><text>x</text>");
    ASSERT_NE(unknown.image, nullptr);
    EXPECT_EQ(unknown.shapes(), 1);  // inside an unknown element yes, inside defs no
    // What came before the bad command is kept, 4 points or 8 floats; the well-formed L 20 20
    // after it is not picked up again.
    Parsed broken("<path d=\"M0 0 L10 0 L x 5 L 20 20\"/>");
    EXPECT_EQ(broken.points().size(), 8u);  // the data ends at the broken command
    std::string notSvg = "<html></html>", malformed = "<svg><path";
    EXPECT_EQ(nsvgParse(notSvg.data(), "px", 96), nullptr);
    EXPECT_EQ(nsvgParse(malformed.data(), "px", 96), nullptr);
    EXPECT_EQ(nsvgParseFromFile("/nonexistent/shape.svg", "px", 96), nullptr);
    // The nesting is well formed, so the document itself still parses; just the path 500 groups
    // down is left out.
    std::string deep;
    for (int i = 0; i < 500; ++i) deep += "<g>";
    deep += "<path d=\"M0 0 L1 1\"/>";
    for (int i = 0; i < 500; ++i) deep += "</g>";
    Parsed nested(deep);
    ASSERT_NE(nested.image, nullptr);
    EXPECT_EQ(nested.shapes(), 0);  // below the nesting cap nothing is read
}

// A shape library under a temporary resource root, with a folder outside it.
struct Library {
    Library()
    {
        // mkdtemp writes the generated name over the X characters, so the pattern must be a
        // writable array.
        char pattern[] = "/tmp/zuv-res-XXXXXX";
        root = mkdtemp(pattern);
        mkdir((root + "/shape").c_str(), 0700);
        mkdir((root + "/shape/star").c_str(), 0700);
        mkdir((root + "/shape/plain").c_str(), 0700);
        mkdir((root + "/outside").c_str(), 0700);
        // Two path elements, the second with three subpaths of which the first is closed. The
        // sides differ so that a mix-up of width and height would show.
        const std::string svg =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
            "<path d=\"M0 0 L100 100\"/><path d=\"M0 0 L1 1 Z M2 2 L3 3 M4 4 L5 5\"/>"
            "</svg>";
        for (const char* f : {"/shape/star/shape.svg", "/shape/plain/shape.svg", "/outside/shape.svg"})
            std::ofstream(root + f) << svg;
        const std::string xml =
            "<extension><anchors><a x=\"5000\" y=\"5000\"><callback>return 1</callback></a>"
            "<b x=\"0\" y=\"10000\"/><!-- no anchor --><c/></anchors></extension>";
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a parser opens it. The plain folder gets no such file.
        std::ofstream(root + "/shape/star/extension.xml") << xml;
        // The outside folder is as complete as star, so a refusal there comes from its place and
        // not from a missing file.
        std::ofstream(root + "/outside/extension.xml") << xml;
        symlink((root + "/outside").c_str(), (root + "/shape/link").c_str());
        // The manager is one object for the whole process, so two Library objects must not be
        // alive at once.
        BrushFileManager::getInstance()->setResourceRoot(root);
    }
    ~Library()
    {
        // Gives up the root before deleting it, so the shared manager is not left pointing at a
        // folder that is gone.
        BrushFileManager::getInstance()->setResourceRoot("");
        std::string cmd = "rm -rf '" + root + "'";
        if (std::system(cmd.c_str()) != 0) std::perror("rm");
    }
    std::string root;
};

TEST(SvgShape, FolderBecomesGroupsOfLinesInTheUnitSquare)
{
    Library lib;
    test::Page page;
    std::string folder = lib.root + "/shape/plain";
    ShapeParser parser(page.context(), folder);
    std::shared_ptr<SvgShape> shape = parser.parseShape(Point(10, 10)).parseLua().getShape();
    ASSERT_NE(shape, nullptr);
    // One group per path element, and in each group one line per subpath.
    ASSERT_EQ(shape->getChildCount(), 2);
    EXPECT_EQ(shape->getChildShapes()[1]->getChildCount(), 3);
    auto* line = static_cast<SvgLineShape*>(shape->getChildShapes()[0]->getChildShapes()[0].get());
    // Each axis is divided by its own side: 100 / 200 and 100 / 100. Point 0 is the start, point 1
    // the end of the first cubic.
    EXPECT_FLOAT_EQ(line->getPointAt(1)->point.x, 0.5f);  // (100, 100) of a 200 x 100 drawing
    EXPECT_FLOAT_EQ(line->getPointAt(1)->point.y, 1.0f);
    EXPECT_TRUE(
        static_cast<SvgLineShape*>(shape->getChildShapes()[1]->getChildShapes()[0].get())->getClosed());
    for (Anchor* a : shape->getAnchors()) EXPECT_LT(a->getAnchorType(), ANCHOR_CUSTOM);  // no extension.xml
    // An index out of range is answered with null or false, past the end as well as below zero.
    EXPECT_EQ(line->getPointAt(99), nullptr);
    Point p(1, 1);
    EXPECT_FALSE(line->updatePointAt(&p, -1));
}

TEST(SvgShape, ExtensionGivesCustomAnchorsInOrder)
{
    Library lib;
    test::Page page;
    std::string folder = lib.root + "/shape/star";
    std::shared_ptr<SvgShape> shape =
        ShapeParser(page.context(), folder).parseShape(Point(0, 0)).parseLua().getShape();
    ASSERT_NE(shape, nullptr);
    std::vector<int> custom;
    for (Anchor* a : shape->getAnchors())
        if (a->getAnchorType() >= ANCHOR_CUSTOM) custom.push_back(a->getAnchorType());
    // Numbers follow the order of the elements, starting at 12. The XML comment takes no number,
    // and c gets one although it has no coordinates.
    EXPECT_EQ(custom, (std::vector<int>{12, 13, 14}));
    auto* first = dynamic_cast<LuaAnchor*>(shape->getAnchor(12));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getScript(), "return 1");
    // Dragging the corner first makes the box 300 x 100, then the move puts it at (10, 20). Anchor
    // places are in ten-thousandths of a side, so 5000, 5000 is (10 + 150, 20 + 50).
    shape->moveAnchorTo(ANCHOR_BOTTOM_RIGHT, Point(300, 100));
    shape->move(10, 20);
    const Point c = shape->getAnchorPoint(12);  // the centre of the drawing's box
    EXPECT_NEAR(c.x, 160, 1e-2);
    EXPECT_NEAR(c.y, 70, 1e-2);
}

// Under a decimal-comma locale an anchor's place keeps the file's decimal point; a value that only
// begins with a number reads as that number.
TEST(SvgShape, AnchorPlacesIgnoreADecimalCommaLocale)
{
    Library lib;
    mkdir((lib.root + "/shape/frac").c_str(), 0700);
    std::ofstream(lib.root + "/shape/frac/shape.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\"><path d=\"M0 0 L100 100\"/></svg>";
    std::ofstream(lib.root + "/shape/frac/extension.xml")
        << "<extension><anchors><a x=\"1.5e3\" y=\" 0.5e4\"/><b x=\"+7.5e3px\" y=\"2500.5\"/></anchors></extension>";
    zuv::test::CommaDecimalLocale comma;
    ASSERT_TRUE(comma.active()) << "localedef could not make the de_DE locale";
    test::Page page;
    std::string folder = lib.root + "/shape/frac";
    std::shared_ptr<SvgShape> shape =
        ShapeParser(page.context(), folder).parseShape(Point(0, 0)).parseLua().getShape();
    ASSERT_NE(shape, nullptr);
    shape->moveAnchorTo(ANCHOR_BOTTOM_RIGHT, Point(300, 100));
    shape->move(10, 20);  // the box from (10, 20) to (310, 120)
    // Place 1500 of 10000 along 300 is 45, plus 10 gives 55. Place 2500.5 along 100 is 25.005,
    // plus 20 gives 45.005, so a lost fraction would show within the 1e-3 tolerance.
    const struct {
        int anchor;
        float x, y;
    } cases[] = {{12, 55, 70}, {13, 235, 45.005f}};
    for (const auto& c : cases) {
        const Point p = shape->getAnchorPoint(c.anchor);
        EXPECT_NEAR(p.x, c.x, 1e-3) << c.anchor;
        EXPECT_NEAR(p.y, c.y, 1e-3) << c.anchor;
    }
}

TEST(SvgShape, FoldersOutsideTheLibraryAreRefused)
{
    Library lib;
    test::Page page;
    // The link and the path with .. both begin with the library's own path, so comparing the text
    // of paths is not enough: where the folder really lies decides.
    for (std::string folder : {lib.root + "/outside", lib.root + "/shape/link",
                               lib.root + "/shape/../outside", std::string("/tmp"), std::string("")}) {
        ShapeParser parser(page.context(), folder);
        // The whole chain is called, since parseLua must cope with a parseShape that produced
        // nothing.
        EXPECT_EQ(parser.parseShape(Point(0, 0)).parseLua().getShape(), nullptr) << folder;
    }
    // SVG text still works, and never yields custom anchors.
    const char* text = "<svg width=\"10\" height=\"10\"><path d=\"M0 0 L10 10\"/></svg>";
    std::shared_ptr<SvgShape> shape =
        ShapeParser(page.context(), text).parseShape(Point(0, 0)).parseLua().getShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->getAnchor(12), nullptr);
    // A drawing without a size gives no shape rather than a division by zero.
    EXPECT_EQ(
        ShapeParser(page.context(), "<svg><path d=\"M0 0 L1 1\"/></svg>").parseShape(Point(0, 0)).getShape(),
        nullptr);
}

TEST(SvgShape, MovingMovesEveryStrokeAndTheRecordComesBack)
{
    test::Page page;
    const char* text = "<svg width=\"10\" height=\"10\"><path d=\"M0 0 L10 10\"/></svg>";
    std::shared_ptr<SvgShape> shape = ShapeParser(page.context(), text).parseShape(Point(0, 0)).getShape();
    ASSERT_NE(shape, nullptr);
    shape->moveAnchorTo(ANCHOR_BOTTOM_RIGHT, Point(100, 100));
    shape->move(10, 20);
    auto line = shape->getChildShapes()[0]->getChildShapes()[0];
    float x, y;
    // The stroke's own matrix takes the unit square to the box from (10, 20) to (110, 120), so its
    // far corner (1, 1) shows that resizing and moving the shape reached the grandchild.
    line->getMatrix()->mapPoint(1, 1, x, y);
    EXPECT_NEAR(x, 110, 1e-3);
    EXPECT_NEAR(y, 120, 1e-3);
    // The stroke runs along y = x + 10, so it passes through this square, at (105, 115) for one.
    // At the x range of the second area, 10 to 20, it is up at y 20 to 30.
    const PointF area[] = {{100, 100, 0}, {120, 100, 0}, {120, 120, 0}, {100, 120, 0}};
    EXPECT_TRUE(shape->pathHitTest(area, 4));
    const PointF away[] = {
        {10, 100, 0}, {20, 100, 0}, {20, 110, 0}, {10, 110, 0}};  // inside the box, off the stroke
    EXPECT_FALSE(shape->pathHitTest(away, 4));
}

// A peer's drawing of many small paths: each line holds the room of its own points, not of a
// stroke being drawn, when parsed, read back from its record or copied.
TEST(SvgShape, LinesHoldOnlyTheRoomOfTheirPoints)
{
    test::Page page;
    std::string d;
    // The subpaths share one path element, so they end up as 200 lines in a single group.
    for (int i = 0; i < 200; ++i) d += "M0 0L1 1";
    const std::string text = "<svg width=\"10\" height=\"10\"><path d=\"" + d + "\"/></svg>";
    std::shared_ptr<SvgShape> shape = ShapeParser(page.context(), text.c_str()).parseShape(Point(0, 0)).getShape();
    ASSERT_NE(shape, nullptr);
    BrushProto::Shape record;
    shape->serialize(record);
    std::shared_ptr<Shape> restored = ShapeFactory::getInstance().getShape(page.context(), record);
    ASSERT_NE(restored, nullptr);
    std::shared_ptr<Shape> copy = shape->clone(page.context(), true);
    for (const std::shared_ptr<Shape>& drawing : {std::static_pointer_cast<Shape>(shape), restored, copy}) {
        ASSERT_EQ(drawing->getChildCount(), 1);
        const auto& lines = drawing->getChildShapes()[0]->getChildShapes();
        ASSERT_EQ(lines.size(), 200u);
        size_t room = 0;
        // Sums capacity, not point count. Every line needs 2 places for its own points, so a total
        // of exactly 400 leaves no line with a spare one.
        for (const auto& line : lines) room += static_cast<SvgLineShape*>(line.get())->getPointCapacity();
        EXPECT_EQ(room, 200u * 2);  // a start point and one cubic each
    }
}
