#include "integrations/CurlCommand.h"
#include "storage/QtPrinters.h"

#include <gtest/gtest.h>

namespace tesk {

inline void PrintTo(const HeaderField& header, std::ostream* out) {
    *out << header.name.toStdString() << ": " << header.value.toStdString();
}

namespace {

using CustomAPIService::parseCurl;
using CustomAPIService::tokenizeCurl;
using Headers = std::vector<HeaderField>;

HeaderField header(const char* name, const char* value) {
    return {QString::fromUtf8(name), QString::fromUtf8(value)};
}

TEST(TokenizeCurl, SplitsWordsAsAShellWould) {
    struct Case {
        const char* text;
        QStringList words;
    };
    const Case cases[] = {
        {"curl  a\tb\nc", {"curl", "a", "b", "c"}},
        {R"(-H 'X: "a b"' -H "Y: it's")", {"-H", R"(X: "a b")", "-H", "Y: it's"}},
        {"a \\\n  b\\ c", {"a", "b c"}},
        {"a \\\r\n  b", {"a", "b"}},
        {R"('back\slash' "keep\d" "esc\"aped" un\quoted)",
         {"back\\slash", "keep\\d", "esc\"aped", "unquoted"}},
        {"'' \"\" x", {"", "", "x"}},
        {R"($'it\'s\ttab\u0021\x41')", {"it's\ttab!A"}},
        {"'never closed runs on", {"never closed runs on"}},
        // A copy for the Windows command prompt.
        {"curl ^\"https://a.example/x?q=1^&r=2^\" ^\n  -H ^\"sec-ch-ua: ^\\^\"Chromium^\\^\";v=^\\^"
         "\"124^\\^\"^\" ^\n  -H ^\"it's: fine^\"",
         {"curl", "https://a.example/x?q=1&r=2", "-H", R"(sec-ch-ua: "Chromium";v="124")", "-H",
          "it's: fine"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokenizeCurl(QString::fromUtf8(c.text)), c.words) << c.text;
}

struct Imported {
    const char* what;
    const char* command;
    const char* url;
    Headers headers;
};

TEST(ParseCurl, ImportsCommandsAsPeopleCopyThem) {
    const Imported cases[] = {
        {"Chrome, Copy as cURL (bash)",
         R"(curl 'https://api.example.com/v1/stats?range=7d' \
  -H 'accept: application/json, text/plain, */*' \
  -H 'accept-language: en-US,en;q=0.9' \
  -H 'authorization: Bearer eyJhbGciOiJIUzI1NiJ9.e30.abc' \
  -b 'session=abc123; theme=dark' \
  -H 'priority: u=1, i' \
  -H 'sec-ch-ua: "Chromium";v="124", "Google Chrome";v="124", "Not-A.Brand";v="99"' \
  -H 'user-agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36' \
  --compressed)",
         "https://api.example.com/v1/stats?range=7d",
         {header("accept", "application/json, text/plain, */*"),
          header("accept-language", "en-US,en;q=0.9"),
          header("authorization", "Bearer eyJhbGciOiJIUzI1NiJ9.e30.abc"),
          header("Cookie", "session=abc123; theme=dark"), header("priority", "u=1, i"),
          header("sec-ch-ua",
                 R"("Chromium";v="124", "Google Chrome";v="124", "Not-A.Brand";v="99")"),
          header("user-agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36")}},
        {"Chrome, a value with ! and a quote in $'…'",
         R"(curl 'https://api.example.com/q' -H $'x-note: it\'s done\u0021')",
         "https://api.example.com/q",
         {header("x-note", "it's done!")}},
        {"Firefox, Copy as cURL",
         "curl 'https://example.org/api/me' -H 'User-Agent: Mozilla/5.0 (X11; Linux x86_64; "
         "rv:125.0) Gecko/20100101 Firefox/125.0' -H 'Accept: */*' -H 'Accept-Encoding: gzip, "
         "deflate, br' -H 'Connection: keep-alive' -H 'Cookie: sid=42' -H 'TE: trailers'",
         "https://example.org/api/me",
         {header("User-Agent",
                 "Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 "
                 "Firefox/125.0"),
          header("Accept", "*/*"), header("Connection", "keep-alive"), header("Cookie", "sid=42"),
          header("TE", "trailers")}},
        {"GitHub's REST documentation",
         R"(curl -L \
  -H "Accept: application/vnd.github+json" \
  -H "Authorization: Bearer <YOUR-TOKEN>" \
  -H "X-GitHub-Api-Version: 2022-11-28" \
  https://api.github.com/repos/OWNER/REPO/issues)",
         "https://api.github.com/repos/OWNER/REPO/issues",
         {header("Accept", "application/vnd.github+json"),
          header("Authorization", "Bearer <YOUR-TOKEN>"),
          header("X-GitHub-Api-Version", "2022-11-28")}},
        {"Stripe's documentation: a key as the user, empty password",
         R"(curl https://api.stripe.com/v1/balance \
  -u "sk_test_4eC39HqLyjWDarjtT1zdp7dc:")",
         "https://api.stripe.com/v1/balance",
         {header("Authorization", "Basic c2tfdGVzdF80ZUMzOUhxTHlqV0Rhcmp0VDF6ZHA3ZGM6")}},
        {"Stripe's documentation: a list with -G and -d",
         R"(curl -G https://api.stripe.com/v1/customers \
  -u sk_test_4eC39HqLyjWDarjtT1zdp7dc: \
  -d limit=3 \
  --data-urlencode "email=jenny rosen@example.com")",
         "https://api.stripe.com/v1/customers?limit=3&email=jenny%20rosen%40example.com",
         {header("Authorization", "Basic c2tfdGVzdF80ZUMzOUhxTHlqV0Rhcmp0VDF6ZHA3ZGM6")}},
        {"a shell prompt, clustered flags, -X GET, --url and a pipe",
         "$ curl -fsSL -X GET --url 'http://localhost:8080/health?full=1' -A tesk/1 "
         "--oauth2-bearer t0k | jq .",
         "http://localhost:8080/health?full=1",
         {header("User-Agent", "tesk/1"), header("Authorization", "Bearer t0k")}},
        {"attached values and output options",
         "curl -XGET -H'X-Api-Key: k1' -o out.json -w '%{http_code}' --max-time 10 "
         "-b a=1 -b b=2 https://h.example/",
         "https://h.example/",
         {header("X-Api-Key", "k1"), header("Cookie", "a=1; b=2")}},
        {"Postman's code snippet",
         "curl --location --request GET 'https://api.example.com/v2/metrics?from=2024-01-01' \\\n"
         "--header 'x-api-key: pk_123' \\\n--header 'Content-Type: application/json'",
         "https://api.example.com/v2/metrics?from=2024-01-01",
         {header("x-api-key", "pk_123"), header("Content-Type", "application/json")}},
        {"Insomnia's generated command",
         "curl --request GET \\\n  --url 'https://api.example.com/me?fields=id%2Cname' \\\n"
         "  --header 'Authorization: Token abc' \\\n  --header 'Content-Length: 0'",
         "https://api.example.com/me?fields=id%2Cname",
         {header("Authorization", "Token abc")}},
        {"Chrome, Copy as cURL (cmd)",
         "curl ^\"https://api.example.com/v1/stats^\" ^\n  -H ^\"accept: application/json^\" "
         "^\n  -H ^\"authorization: Bearer abc^\" ^\n  --compressed",
         "https://api.example.com/v1/stats",
         {header("accept", "application/json"), header("authorization", "Bearer abc")}},
    };
    for (const Imported& c : cases) {
        const CurlImport import = parseCurl(QString::fromUtf8(c.command));
        EXPECT_EQ(import.error, std::nullopt) << c.what;
        EXPECT_EQ(import.url, QString::fromUtf8(c.url)) << c.what;
        EXPECT_EQ(import.headers, c.headers) << c.what;
    }
}

struct Refused {
    const char* command;
    const char* reason;
};

TEST(ParseCurl, RefusesWhatItCannotRepeatAndSaysWhy) {
    const Refused cases[] = {
        {"curl -H 'Authorization: Bearer x'", "Couldn't find a URL in that command."},
        {"", "Couldn't find a URL in that command."},
        {"curl https://a.example/x https://b.example/y",
         "The command calls more than one address; Tesk calls one per endpoint."},
        {"curl https://a.example/x --url https://b.example/y",
         "The command calls more than one address; Tesk calls one per endpoint."},
        {"curl ftp://files.example/list.json",
         "Tesk calls only http:// and https:// addresses, not \u201cftp://files.example/list.json"
         "\u201d."},
        {"curl api.example.com/v1",
         "Write the address \u201capi.example.com/v1\u201d with http:// or https:// in front."},
        {"curl 'https://'", "\u201chttps://\u201d is not a valid web address."},
        {"curl https://api.example.com/charges -d amount=2000 -d currency=usd",
         "This command sends data (-d); Tesk calls endpoints with GET and sends no body."},
        {"curl 'https://a.example/graphql' --data-raw '{\"query\":\"{ me }\"}'",
         "This command sends data (--data-raw); Tesk calls endpoints with GET and sends no body."},
        {"curl --json '{}' https://a.example/",
         "This command sends data (--json); Tesk calls endpoints with GET and sends no body."},
        {"curl -F file=@x.png https://a.example/",
         "This command sends data (-F); Tesk calls endpoints with GET and sends no body."},
        {"curl -G -d @query.txt https://a.example/",
         "\u201c-d\u201d reads data from a file, which Tesk can't import."},
        {"curl -X POST https://a.example/",
         "Tesk calls endpoints with GET; this command uses POST."},
        {"curl --request DELETE https://a.example/",
         "Tesk calls endpoints with GET; this command uses DELETE."},
        {"curl -I https://a.example/",
         "Tesk calls endpoints with GET; this command asks for the headers only (-I)."},
        {"curl --proxy http://p:3128 https://a.example/",
         "The option \u201c--proxy\u201d is not one Tesk can import, so its call might differ "
         "from curl's."},
        {"curl -sx http://p:3128 https://a.example/",
         "The option \u201c-x\u201d is not one Tesk can import, so its call might differ from "
         "curl's."},
        {"curl https://a.example/ -H", "The option \u201c-H\u201d needs a value after it."},
        {"curl https://a.example/ -H 'X-Empty;'",
         "The header \u201cX-Empty;\u201d is not written as \u201cName: value\u201d."},
        {"curl https://a.example/ -H 'Authorization:'",
         "The header \u201cAuthorization\u201d is not written as \u201cName: value\u201d."},
        {"curl https://a.example/ -H @headers.txt",
         "\u201c-H\u201d reads headers from a file, which Tesk can't import."},
        {"curl https://a.example/ -b cookies.txt",
         "\u201c-b\u201d reads cookies from a file, which Tesk can't import."},
        {"curl https://a.example/ -u alice",
         "\u201c-u\u201d gives a user without a password; curl would ask for it, Tesk can't."},
        {"curl https://a.example/ -H 'X Y: 1'",
         "The header name \u201cX Y\u201d may hold only letters, digits and !#$%&'*+-.^_`|~."},
        {"curl https://a.example/ -H $'X-Key: abc\\r\\nX-Injected: 1'",
         "The value of the header \u201cX-Key\u201d holds a line break or a NUL character."},
        {"curl https://a.example/ -H $'X-Key: a\\x00b'",
         "The value of the header \u201cX-Key\u201d holds a line break or a NUL character."},
        {"curl https://a.example/ -H \"Authorization: Bearer $GITHUB_TOKEN\"",
         "The value of \u201c-H\u201d comes from the shell ($\u2026); paste the command with the "
         "value written out."},
        {"curl \"https://a.example/?key=${API_KEY}\"",
         "The address \u201chttps://a.example/?key=${API_KEY}\u201d comes from the shell "
         "($\u2026); paste the command with the value written out."},
    };
    for (const Refused& c : cases) {
        const CurlImport import = parseCurl(QString::fromUtf8(c.command));
        EXPECT_EQ(import.error, QString::fromUtf8(c.reason)) << c.command;
        EXPECT_TRUE(import.url.isEmpty()) << c.command;
        EXPECT_TRUE(import.headers.empty()) << c.command;
    }
}

TEST(ParseCurl, SingleQuotesKeepADollarSignAsItIs) {
    const CurlImport import =
        parseCurl(QStringLiteral("curl 'https://odata.example/People?$top=2' -H 'X-Price: $5'"));
    EXPECT_EQ(import.error, std::nullopt);
    EXPECT_EQ(import.url, QStringLiteral("https://odata.example/People?$top=2"));
    EXPECT_EQ(import.headers, (Headers{header("X-Price", "$5")}));
}

}  // namespace
}  // namespace tesk
