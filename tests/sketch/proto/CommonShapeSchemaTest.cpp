/*
 * Pins the protobuf wire format of the brush shape messages to bytes written out by hand, so a
 * changed field number or type shows up as a failed comparison. Golden strings are parsed, read
 * field by field and compared with what the same or a separately built message serializes to.
 * Other tests cover absent fields, unregistered extensions and invalid UTF-8, which have to
 * survive a round trip. The readers from SchemaReaders.h are checked for how they fill in lists
 * that are too short.
 */
#include <gtest/gtest.h>

#include "BrushShape.pb.h"
#include "SchemaBytes.h"
#include "proto/SchemaReaders.h"

using namespace BrushProto;

TEST(CommonSchema, ColorAndPointGoldenBytes) {
    // Tag 0x08 is field 1 as a varint, and -1 takes ten bytes because a negative int32 is
    // sign-extended to 64 bits. Tag 0x10 is field 2, whose five bytes give 0xFF000000.
    const std::string black = bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x10, 0x80,
                                     0x80, 0x80, 0xF8, 0x0F});
    Color c;
    ASSERT_TRUE(c.ParseFromString(black));
    EXPECT_EQ(c.handle(), -1);
    EXPECT_EQ(c.value(), 0xFF000000u);
    EXPECT_EQ(hex(c.SerializeAsString()), hex(black));

    Point p;
    p.set_x(1.5f);
    p.set_y(2);
    // Tags 0x0D and 0x15 are fields 1 and 2 as fixed32, followed by 1.5 and 2.0 as little-endian
    // floats.
    EXPECT_EQ(hex(p.SerializeAsString()), hex(bytes({0x0D, 0x00, 0x00, 0xC0, 0x3F, 0x15, 0x00, 0x00, 0x00, 0x40})));
    p.set_dt(16);
    // The first two fields take five bytes apiece, so offset 10 is where field 3 starts.
    EXPECT_EQ(p.SerializeAsString().substr(10), bytes({0x1D, 0x00, 0x00, 0x80, 0x41}));

    TextMarkup markup;
    markup.set_fontcolor(static_cast<int32_t>(0xFF000000u));
    EXPECT_EQ(markup.fontcolor(), -16777216);
    EXPECT_EQ(markup.ByteSizeLong(), 11u);  // tag and a 10-byte varint
}

TEST(CommonSchema, EmptyAndAbsentFieldsReadAsZero) {
    Shape empty;
    EXPECT_EQ(empty.SerializeAsString(), "");
    Shape parsed;
    ASSERT_TRUE(parsed.ParseFromString(""));
    EXPECT_FALSE(parsed.has_color());
    // Reading an unset submessage returns its default instance and does not make the field
    // present.
    EXPECT_EQ(parsed.color().handle(), 0);
    EXPECT_EQ(parsed.color().value(), 0u);
    EXPECT_FALSE(parsed.visible());
}

TEST(ShapeSchema, StrokeWithTwoExtensionsGoldenBytes) {
    // Tag bytes CA 0C are 74 + 12 * 128 = 1610, which is 201 * 8 + 2: field 201, length-delimited.
    // E2 0C gives 1634 in the same way, for field 204. The bytes 09 and 07 after them are the
    // payload lengths and must change with the payloads.
    const std::string golden = bytes({0x10, 0xD7, 0x0F,                                          // shapeType 2007
                                      0xCA, 0x0C, 0x09, 0x0A, 0x05, 0x0D, 0x00, 0x00, 0x80, 0x3F, 0x10, 0x01,  // 201
                                      0xE2, 0x0C, 0x07, 0x0D, 0x00, 0x00, 0x00, 0x40, 0x10, 0x01});  // 204
    Shape shape;
    ASSERT_TRUE(shape.ParseFromString(golden));
    EXPECT_EQ(shape.shapetype(), 2007);
    ASSERT_TRUE(shape.HasExtension(lineShape));
    const LineShape& line = shape.GetExtension(lineShape);
    ASSERT_EQ(line.points_size(), 1);
    EXPECT_FLOAT_EQ(line.points(0).x(), 1);
    EXPECT_FALSE(line.points(0).has_dt());
    EXPECT_TRUE(line.isclose());
    ASSERT_TRUE(shape.HasExtension(penLineShape));
    EXPECT_FLOAT_EQ(shape.GetExtension(penLineShape).pointswidth(0), 2);

    Shape built;  // extensions set out of order still go out by number
    built.MutableExtension(penLineShape)->add_pointswidth(2);
    built.MutableExtension(penLineShape)->set_calcpointwidth(true);
    built.set_shapetype(2007);
    LineShape* l = built.MutableExtension(lineShape);
    l->add_points()->set_x(1);
    l->set_isclose(true);
    EXPECT_EQ(hex(built.SerializeAsString()), hex(golden));
}

TEST(ShapeSchema, UnregisteredExtensionAndMatrixForms) {
    Shape shape;
    shape.set_shapetype(1006);
    const std::string extra = bytes({0xD0, 0x0F, 0x2A});  // field 250, varint 42: nobody registered it
    // The argument is a complete string before the call, which matters because parsing clears the
    // message first.
    ASSERT_TRUE(shape.ParseFromString(shape.SerializeAsString() + extra));
    shape.MutableExtension(imageShape)->set_url("file:///p.png");
    const std::string out = shape.SerializeAsString();
    EXPECT_EQ(out.substr(out.size() - extra.size()), extra);  // after the registered extension

    Shape unpacked, packed;
    // Tag 0x62 is field 12, length-delimited, with 36 bytes for nine floats; 0x65 below is the
    // same field as separate fixed32 values. A parser has to accept both forms.
    std::string plain, tight = bytes({0x62, 36});
    for (int i = 0; i < 9; ++i) {
        float v = static_cast<float>(i);
        // The float is copied in host byte order, which matches the wire on little-endian
        // machines.
        plain += std::string("\x65", 1) + std::string(reinterpret_cast<const char*>(&v), 4);
        tight += std::string(reinterpret_cast<const char*>(&v), 4);
    }
    ASSERT_TRUE(unpacked.ParseFromString(plain));
    ASSERT_TRUE(packed.ParseFromString(tight));
    ASSERT_EQ(packed.matrix_size(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(unpacked.matrix(i), packed.matrix(i));
    EXPECT_EQ(unpacked.SerializeAsString(), plain);  // written unpacked
}

TEST(ShapeSchema, ShortMatricesAndWidthListsAreFilled) {
    Shape shape;
    for (float v : {2.0f, 0.0f, 5.0f}) shape.add_matrix(v);
    Draw2d::Matrix m;
    readMatrix(shape.matrix(), m);
    // The three given values replace the start of an identity matrix, so positions 4 and 8 stay 1.
    const float expected[9] = {2, 0, 5, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(m.getMatrix()[i], expected[i]);
    for (int i = 0; i < 9; ++i) shape.add_matrix(7);
    readMatrix(shape.matrix(), m);
    EXPECT_FLOAT_EQ(m.getMatrix()[8], 7);  // twelve values: the first nine

    PenLineShape pen;
    pen.add_pointswidth(3);
    // One stored width for three points: the two missing ones take the fallback 8. With a count of
    // 0 the stored width is dropped as well.
    EXPECT_EQ(readPointWidths(pen, 3, 8), (std::vector<float>{3, 8, 8}));
    EXPECT_EQ(readPointWidths(pen, 0, 8), std::vector<float>{});
}

TEST(CommonSchema, InvalidUtf8NeitherStopsParsingNorSerializing) {
    TextMarker marker;
    // The bytes FF and FE cannot occur in UTF-8. The explicit length fixes the string at five
    // bytes.
    marker.set_text(std::string("\xFF\xFE ok", 5));
    marker.add_styles()->mutable_markup()->set_family(std::string("\xC3", 1));
    std::string wire;
    ASSERT_TRUE(marker.SerializeToString(&wire));
    TextMarker back;
    ASSERT_TRUE(back.ParseFromString(wire));
    EXPECT_EQ(back.text(), std::string("\xFF\xFE ok", 5));
    EXPECT_EQ(back.SerializeAsString(), wire);

    TextStyle style;
    style.set_start(1);
    style.set_end(5);
    const std::string unknown = bytes({0x48, 0x01});  // field 9
    ASSERT_TRUE(style.ParseFromString(style.SerializeAsString() + unknown));
    // The known fields 2 and 3 are written first and the unknown field is appended unchanged.
    EXPECT_EQ(style.SerializeAsString(), bytes({0x10, 0x01, 0x18, 0x05}) + unknown);
}
