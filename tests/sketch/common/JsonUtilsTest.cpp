/*
 * Pins how JsonUtils builds, prints and parses rapidjson values. Items are added to a document or
 * value, which may change type to accept them, and the compact text shows the result. Parsing
 * reports failure through the document itself, so callers have to ask HasParseError.
 */
#include <gtest/gtest.h>

#include "common/JsonUtils.h"

using Brush2::JsonUtils;

TEST(JsonUtils, PrintsCompactly) {
    JsonUtils::Document doc;
    doc.SetObject();
    JsonUtils::addObjectItem(doc, "a", 1, doc);
    EXPECT_EQ(JsonUtils::jsonToStr(doc), "{\"a\":1}");
    EXPECT_EQ(JsonUtils::jsonToStr(doc).size(), 7u);
}

TEST(JsonUtils, ValuesChangeShapeToTakeItems) {
    JsonUtils::Document doc;
    doc.SetObject();
    JsonUtils::Value list(rapidjson::kArrayType);
    JsonUtils::addArrayItem(list, 1, doc);
    // The conversion drops the 1 stored before, which is why a single member remains.
    JsonUtils::addObjectItem(list, "only", true, doc);  // an array becomes an object
    ASSERT_TRUE(list.IsObject());
    EXPECT_EQ(list.MemberCount(), 1u);
    JsonUtils::Value number(5);
    JsonUtils::addArrayItem(number, 2, doc);
    ASSERT_TRUE(number.IsArray());
    // The number 5 is discarded and does not become the first element.
    EXPECT_EQ(number.Size(), 1u);
    char text[] = "t";
    JsonUtils::addObjectItem(doc, "s", text, doc);
    JsonUtils::addObjectItem(doc, "f", 0.5f, doc);
    // 2 to the power 40 does not fit in 32 bits, so a narrowing overload would show in the printed
    // text.
    JsonUtils::addObjectItem(doc, "l", 1LL << 40, doc);
    JsonUtils::addObjectItem(doc, "list", list, doc);
    EXPECT_TRUE(list.IsNull());  // moved in
    EXPECT_EQ(JsonUtils::jsonToStr(doc), "{\"s\":\"t\",\"f\":0.5,\"l\":1099511627776,\"list\":{\"only\":true}}");
}

TEST(JsonUtils, ParseErrorsStayInTheDocument) {
    JsonUtils::Document doc;
    JsonUtils::strToJson("{\"x\": 1, \"y\": [1, 2]}", doc);
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_EQ(doc["y"].Size(), 2u);
    JsonUtils::strToJson("{\"x\": ", doc);
    EXPECT_TRUE(doc.HasParseError());
    JsonUtils::strToJson(nullptr, doc);
    EXPECT_TRUE(doc.HasParseError());
}
