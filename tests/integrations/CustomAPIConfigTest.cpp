#include "integrations/CustomAPIConfig.h"
#include "storage/QtPrinters.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

const QUuid endpointId = QUuid::fromString(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
const QUuid headerId = QUuid::fromString(QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"));
const QUuid fieldId = QUuid::fromString(QStringLiteral("6BA7B811-9DAD-11D1-80B4-00C04FD430C8"));

CustomAPIConfig signups() {
    return {endpointId,
            QStringLiteral("Signups"),
            QStringLiteral("https://api.example.com/stats"),
            {{headerId, QStringLiteral("Authorization"), QStringLiteral("Bearer sk_live_\u00e9")}},
            {{fieldId, QStringLiteral("Today"), QStringLiteral("data.today")}}};
}

DecodedCustomAPIs decode(const char* json) {
    return decodeCustomAPIs(QByteArray(json));
}

TEST(CustomAPIStoredForm, WritesAllFiveKeysAndReadsThemBack) {
    const QByteArray bytes = encodeCustomAPIs({signups()});
    const nlohmann::json written = nlohmann::json::parse(bytes.toStdString());
    EXPECT_EQ(written, nlohmann::json::parse(R"([{
        "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
        "name": "Signups",
        "urlString": "https://api.example.com/stats",
        "headers": [{"id": "6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "name": "Authorization",
                     "value": "Bearer sk_live_\u00e9"}],
        "fields": [{"id": "6BA7B811-9DAD-11D1-80B4-00C04FD430C8", "label": "Today",
                    "jsonPath": "data.today"}]}])"));

    const DecodedCustomAPIs read = decodeCustomAPIs(bytes);
    EXPECT_TRUE(read.readable);
    EXPECT_EQ(read.skipped, 0);
    EXPECT_EQ(read.configs, std::vector<CustomAPIConfig>{signups()});
    EXPECT_EQ(encodeCustomAPIs({}), QByteArray("[]"));
}

TEST(CustomAPIStoredForm, MissingKeysGetEmptyValuesAndANewId) {
    const DecodedCustomAPIs read =
        decode(R"([{}, {"name": null, "id": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"}])");
    ASSERT_EQ(read.configs.size(), 2u);
    const CustomAPIConfig& bare = read.configs[0];
    EXPECT_FALSE(bare.id.isNull());
    EXPECT_TRUE(bare.name.isEmpty());
    EXPECT_TRUE(bare.urlString.isEmpty());
    EXPECT_TRUE(bare.headers.empty());
    EXPECT_TRUE(bare.fields.empty());
    EXPECT_EQ(read.configs[1].id, endpointId);
    EXPECT_NE(decode("[{}]").configs[0].id, bare.id);
}

TEST(CustomAPIStoredForm, ReadsTheEarlierSingleValueForm) {
    struct Case {
        const char* json;
        std::vector<std::pair<QString, QString>> headers;
        std::vector<std::pair<QString, QString>> fields;  // label, path
    };
    const Case cases[] = {
        {R"({"name":"MRR","urlString":"https://x.example/","headerLine":" X-Key :  abc ",
            "jsonPath":"data.mrr","prefix":"$","suffix":" USD"})",
         {{"X-Key", "abc"}},
         {{"MRR", "data.mrr"}}},
        {R"({"headerLine":"no colon here","jsonPath":""})", {}, {{"Value", ""}}},
        {R"({"headerLine":"X-Key:","jsonPath":7})", {}, {}},
        {R"({"name":"N","headers":[{"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","name":"A",
            "value":"1"}],"headerLine":"B: 2","fields":[],"jsonPath":"p"})",
         {{"A", "1"}},
         {{"N", "p"}}},
    };
    for (const Case& c : cases) {
        const DecodedCustomAPIs read = decode((std::string("[") + c.json + "]").c_str());
        ASSERT_EQ(read.configs.size(), 1u) << c.json;
        const CustomAPIConfig& config = read.configs[0];
        std::vector<std::pair<QString, QString>> headers;
        for (const HTTPHeaderEntry& header : config.headers) {
            EXPECT_FALSE(header.id.isNull());
            headers.emplace_back(header.name, header.value);
        }
        std::vector<std::pair<QString, QString>> fields;
        for (const CustomAPIField& field : config.fields) {
            EXPECT_FALSE(field.id.isNull());
            fields.emplace_back(field.label, field.jsonPath);
        }
        EXPECT_EQ(headers, c.headers) << c.json;
        EXPECT_EQ(fields, c.fields) << c.json;

        const nlohmann::json rewritten =
            nlohmann::json::parse(encodeCustomAPIs(read.configs).toStdString())[0];
        EXPECT_FALSE(rewritten.contains("headerLine")) << c.json;
        EXPECT_FALSE(rewritten.contains("jsonPath")) << c.json;
        EXPECT_EQ(rewritten.size(), 5u) << c.json;
    }
}

TEST(CustomAPIStoredForm, AnUnreadableEntryIsLeftOutAndCountedNotTheWholeList) {
    const DecodedCustomAPIs read = decode(R"([
        {"name": "good"},
        {"name": 5},
        {"id": "not a uuid"},
        {"headers": [{"id": "6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "name": "A"}]},
        {"fields": [{"label": "x", "jsonPath": "y"}]},
        {"fields": {"label": "x"}},
        "text",
        {"name": "also good", "fields": [{"id": "6BA7B811-9DAD-11D1-80B4-00C04FD430C8",
                                          "label": "L", "jsonPath": "a.b"}]}])");
    EXPECT_TRUE(read.readable);
    EXPECT_EQ(read.skipped, 6);
    ASSERT_EQ(read.configs.size(), 2u);
    EXPECT_EQ(read.configs[0].name, QStringLiteral("good"));
    EXPECT_EQ(read.configs[1].fields.at(0).jsonPath, QStringLiteral("a.b"));
}

TEST(CustomAPIStoredForm, BytesThatAreNoListAreUnreadable) {
    for (const char* bytes : {"", "{}", "[{\"name\":", "\"[]\"", "null"}) {
        const DecodedCustomAPIs read = decode(bytes);
        EXPECT_FALSE(read.readable) << bytes;
        EXPECT_TRUE(read.configs.empty()) << bytes;
    }
    EXPECT_TRUE(decode("[]").readable);
}

}  // namespace
}  // namespace tesk
