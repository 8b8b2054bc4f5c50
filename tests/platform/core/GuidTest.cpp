/*
 * Checks that new GUIDs are distinct and carry the version 4 marks, and that GUIDs survive the way
 * to text and back. Two text forms are in play: StringFromGUID2 and CLSIDFromString use braces,
 * while UuidToString and UuidFromString go without. Malformed text must be refused by the parsers.
 */
#include "platform/core/Guid.h"

#include <gtest/gtest.h>

namespace {

TEST(Guids, NewGuidsAreRandomVersionFour)
{
    GUID a, b;
    ASSERT_EQ(CoCreateGuid(&a), S_OK);
    ASSERT_EQ(UuidCreate(&b), RPC_S_OK);
    EXPECT_FALSE(IsEqualGUID(a, b));
    for (const GUID& g : {a, b}) {
        // The top four bits of Data3 hold the version, so 0x4ABC passes. The top two bits of
        // Data4[0] must be 10, which allows 0x80 to 0xBF.
        EXPECT_EQ(g.Data3 >> 12, 4);
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    }
    EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

TEST(Guids, TextFormsAndTheirRoundTrip)
{
    const GUID g = {0x12345678, 0x9ABC, 0xDEF0, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}};
    // 36 characters, two braces and the terminator make 39; a buffer of 38 is refused with 0.
    char text[39];
    ASSERT_EQ(StringFromGUID2(g, text, sizeof text), 39);
    EXPECT_STREQ(text, "{12345678-9ABC-DEF0-1122-334455667788}");
    EXPECT_EQ(StringFromGUID2(g, text, 38), 0);

    GUID back{};
    ASSERT_EQ(CLSIDFromString("{12345678-9abc-DEF0-1122-334455667788}", &back), S_OK);
    EXPECT_TRUE(IsEqualGUID(back, g));

    unsigned char* s = nullptr;
    ASSERT_EQ(UuidToString(&g, &s), RPC_S_OK);
    EXPECT_STREQ(reinterpret_cast<char*>(s), "12345678-9abc-def0-1122-334455667788");
    GUID parsed{};
    EXPECT_EQ(UuidFromString(s, &parsed), RPC_S_OK);
    EXPECT_EQ(parsed, g);
    // Takes the pointer's address so that it can also set it to null.
    RpcStringFree(&s);
    EXPECT_EQ(s, nullptr);

    for (int i = 0; i < 20; ++i) {
        GUID r;
        CoCreateGuid(&r);
        StringFromGUID2(r, text, sizeof text);
        GUID again;
        ASSERT_EQ(CLSIDFromString(text, &again), S_OK);
        EXPECT_EQ(again, r);
    }
}

TEST(Guids, MalformedTextIsRefused)
{
    const char* bad[] = {
        "",
        "12345678-9abc-def0-1122-33445566778",   // short
        "12345678-9abc-def0-1122-3344556677889", // long
        "12345678_9abc_def0_1122_334455667788",  // wrong separators
        "1234567g-9abc-def0-1122-334455667788",  // not hexadecimal
        "{12345678-9abc-def0-1122-334455667788", // unbalanced braces
        " 12345678-9abc-def0-1122-334455667788",
        "+1234567-9abc-def0-1122-334455667788",
    };
    for (const char* text : bad) {
        GUID g = GUID_NULL;
        EXPECT_FALSE(platform::GuidFromText(text, &g)) << text;
        // A refused text must leave the caller's GUID untouched.
        EXPECT_EQ(g, GUID_NULL);
        EXPECT_NE(UuidFromString(reinterpret_cast<const unsigned char*>(text), &g), RPC_S_OK) << text;
    }
    GUID g;
    // The braced form only where braces belong.
    EXPECT_EQ(CLSIDFromString("12345678-9abc-def0-1122-334455667788", &g), CO_E_CLASSSTRING);
    EXPECT_NE(UuidFromString(reinterpret_cast<const unsigned char*>("{12345678-9abc-def0-1122-334455667788}"), &g),
              RPC_S_OK);
}

} // namespace
