#include "net/text_utils.h"

#include <gtest/gtest.h>

#include "platform/stream.h"

namespace lunaro::net {
namespace {

TEST(Ticks, ElapsedAcrossTheWrap) {
    EXPECT_EQ(TickElapsed(5, 5), 0u);
    EXPECT_EQ(TickElapsed(100, 350), 250u);
    EXPECT_EQ(TickElapsed(0xFFFFFFFFu - 295, 200), 496u);
    // A clock that went back gives the distance, not a near-2^32 wait.
    EXPECT_EQ(TickElapsed(1000, 400), 600u);
    const uint32_t before = TickNow();
    EXPECT_LT(TickElapsed(before, TickNow()), 60000u);
}

TEST(TextSplitting, BeforeAfterAndFields) {
    EXPECT_EQ(TextBefore("key: value: x", ": "), "key");
    EXPECT_EQ(TextAfter("key: value: x", ": "), "value: x");
    EXPECT_EQ(TextBefore("plain", ":"), "plain");
    EXPECT_EQ(TextAfter("plain", ":"), "plain");
    EXPECT_EQ(TextBefore("a:b", ""), "a:b");
    EXPECT_EQ(TextAfter("", ":"), "");

    std::string rest = "  drwx ,  12 ,tail";
    EXPECT_EQ(FetchField(rest, ","), "drwx");
    EXPECT_EQ(FetchField(rest, ","), "12");
    EXPECT_EQ(rest, "tail");
    EXPECT_EQ(FetchField(rest, ","), "tail");
    EXPECT_EQ(rest, "");
    EXPECT_EQ(FetchField(rest, ","), "");
}

TEST(TextSplitting, TrimmingAndSearching) {
    EXPECT_EQ(TrimSpaces("  \ta b\t  "), "\ta b\t");
    EXPECT_EQ(TrimSpacesLeft("  a  "), "a  ");
    EXPECT_EQ(TrimSpacesRight("  a  "), "  a");
    EXPECT_EQ(TrimSpaces("    "), "");
    EXPECT_EQ(Trim(" \t\r\n x y \r\n"), "x y");
    EXPECT_EQ(Trim("\x01\x02"), "");

    EXPECT_EQ(ReplaceAll("a--b--c", "--", "+"), "a+b+c");
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(LastPos("/", "/pub/dir/file"), 9u);
    EXPECT_EQ(LastPos("x", "abc"), 0u);
    EXPECT_EQ(LastPos("", "abc"), 0u);
    EXPECT_EQ(CountChar("a:b:c", ':'), 2u);
    EXPECT_EQ(CountChar("", ':'), 0u);
}

TEST(TextSplitting, PathDelimiter) {
    EXPECT_EQ(EnsurePathDelimiter("  C:\\Lunaro  "), "C:\\Lunaro\\");
    EXPECT_EQ(EnsurePathDelimiter("C:\\Lunaro\\"), "C:\\Lunaro\\");
    EXPECT_EQ(EnsurePathDelimiter("   "), "");
}

TEST(Urls, FullHttpUrl) {
    const TUrlParts parts = SplitUrl("http://H/dir/file.zip?x=1");
    EXPECT_EQ(parts.Prot, "http");
    EXPECT_EQ(parts.Host, "H");
    EXPECT_EQ(parts.Port, "80");
    EXPECT_EQ(parts.Path, "/dir/file.zip");
    EXPECT_EQ(parts.Para, "x=1");
    EXPECT_EQ(parts.URI, "/dir/file.zip?x=1");
    EXPECT_EQ(parts.User, "");
}

TEST(Urls, DefaultsAndSchemePorts) {
    TUrlParts parts = SplitUrl("H");
    EXPECT_EQ(parts.Prot, "http");
    EXPECT_EQ(parts.Host, "H");
    EXPECT_EQ(parts.Port, "80");
    EXPECT_EQ(parts.URI, "/");
    EXPECT_EQ(parts.Path, "/");
    EXPECT_EQ(SplitUrl("HTTPS://h/").Port, "443");
    EXPECT_EQ(SplitUrl("ftp://h/").Port, "21");
    EXPECT_EQ(SplitUrl("http://h:8080/a").Port, "8080");
    EXPECT_EQ(SplitUrl("").Host, "localhost");
    EXPECT_EQ(SplitUrl("http:///file").Host, "localhost");
}

TEST(Urls, Ipv6AuthorityAndCredentials) {
    TUrlParts parts = SplitUrl("ftp://user:secret@[::1]:2121/pub/banco.zip");
    EXPECT_EQ(parts.Prot, "ftp");
    EXPECT_EQ(parts.User, "user");
    EXPECT_EQ(parts.Pass, "secret");
    EXPECT_EQ(parts.Host, "::1");
    EXPECT_EQ(parts.Port, "2121");
    EXPECT_EQ(parts.Path, "/pub/banco.zip");

    parts = SplitUrl("http://[fe80::1]/x");
    EXPECT_EQ(parts.Host, "fe80::1");
    EXPECT_EQ(parts.Port, "80");
    EXPECT_EQ(SplitUrl("http://[::1").Host, "::1");

    parts = SplitUrl("http://anon@h");
    EXPECT_EQ(parts.User, "anon");
    EXPECT_EQ(parts.Pass, "");
    EXPECT_EQ(parts.Host, "h");
}

TEST(Urls, AtSignInPathIsNotACredential) {
    const TUrlParts parts = SplitUrl("http://h/mail/a@b.zip");
    EXPECT_EQ(parts.User, "");
    EXPECT_EQ(parts.Host, "h");
    EXPECT_EQ(parts.Path, "/mail/a@b.zip");
}

TEST(Urls, AuthorityEndsAtTheFirstDelimiter) {
    TUrlParts parts = SplitUrl("http://127.0.0.1:81#@127.0.0.2:82/f");
    EXPECT_EQ(parts.Host, "127.0.0.1");
    EXPECT_EQ(parts.Port, "81");
    EXPECT_EQ(parts.User, "");
    EXPECT_EQ(parts.URI, "/");

    parts = SplitUrl("http://h?x=@127.0.0.2/");
    EXPECT_EQ(parts.Host, "h");
    EXPECT_EQ(parts.User, "");
    EXPECT_EQ(parts.Path, "/");
    EXPECT_EQ(parts.Para, "x=@127.0.0.2/");
    EXPECT_EQ(parts.URI, "/?x=@127.0.0.2/");

    parts = SplitUrl("http://h\\x@127.0.0.2\\dir\\f.zip");
    EXPECT_EQ(parts.Host, "h");
    EXPECT_EQ(parts.User, "");
    EXPECT_EQ(parts.Path, "/x@127.0.0.2/dir/f.zip");

    parts = SplitUrl("http://u@v:p@h:8080/a");
    EXPECT_EQ(parts.User, "u@v");
    EXPECT_EQ(parts.Pass, "p");
    EXPECT_EQ(parts.Host, "h");
    EXPECT_EQ(parts.Port, "8080");

    // A "://" further on is no scheme.
    parts = SplitUrl("h/p?u=ftp://x");
    EXPECT_EQ(parts.Prot, "http");
    EXPECT_EQ(parts.Host, "h");
    EXPECT_EQ(parts.URI, "/p?u=ftp://x");
}

TEST(Urls, FragmentIsNeverPartOfTheRequest) {
    TUrlParts parts = SplitUrl("http://h/a/b.zip?q=1#part?x=2");
    EXPECT_EQ(parts.Path, "/a/b.zip");
    EXPECT_EQ(parts.Para, "q=1");
    EXPECT_EQ(parts.URI, "/a/b.zip?q=1");
    parts = SplitUrl("http://h#top");
    EXPECT_EQ(parts.Host, "h");
    EXPECT_EQ(parts.URI, "/");
    EXPECT_EQ(parts.Para, "");
}

TEST(Encodings, DecodeEscapes) {
    EXPECT_EQ(PercentDecode("a%41"), "aA");
    EXPECT_EQ(PercentDecode("a%4"), "a");
    EXPECT_EQ(PercentDecode("a%zz"), "a%zz");
    EXPECT_EQ(PercentDecode("%e3%A9"), "\xe3\xa9");
    EXPECT_EQ(PercentDecode("a%"), "a");
    EXPECT_EQ(PercentDecode("%00z"), std::string("\0z", 2));
    EXPECT_EQ(DecodeEscapes("a=\r\nb=\n\rc=\nd=3D", '='), "abcd=");
    EXPECT_EQ(DecodeEscapes("a=\n\nb", '='), "a\nb");
    EXPECT_EQ(PercentDecode(""), "");
}

TEST(Encodings, Base64) {
    EXPECT_EQ(Base64Encode(""), "");
    EXPECT_EQ(Base64Encode("f"), "Zg==");
    EXPECT_EQ(Base64Encode("fo"), "Zm8=");
    EXPECT_EQ(Base64Encode("foo"), "Zm9v");
    EXPECT_EQ(Base64Encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(Base64Encode("user:pass"), "dXNlcjpwYXNz");
    EXPECT_EQ(Base64Encode(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(AddressTexts, IPv4) {
    EXPECT_TRUE(IsIPv4Text("1.2.3.4"));
    EXPECT_TRUE(IsIPv4Text("255.255.255.255"));
    EXPECT_TRUE(IsIPv4Text(" 10 . 0 .0. 1 "));
    EXPECT_FALSE(IsIPv4Text("1.2.3.256"));
    EXPECT_FALSE(IsIPv4Text("1.2.3"));
    EXPECT_FALSE(IsIPv4Text("1.2.3.4.5"));
    EXPECT_FALSE(IsIPv4Text("1..3.4"));
    EXPECT_FALSE(IsIPv4Text("a.b.c.d"));
    EXPECT_FALSE(IsIPv4Text("-1.2.3.4"));
    EXPECT_FALSE(IsIPv4Text(""));
    EXPECT_FALSE(IsIPv4Text("1.2.3.99999999999999999999999"));
}

TEST(AddressTexts, IPv6) {
    EXPECT_TRUE(IsIPv6Text("::"));
    EXPECT_TRUE(IsIPv6Text("::1"));
    EXPECT_TRUE(IsIPv6Text("fe80::1"));
    EXPECT_TRUE(IsIPv6Text("fe80::1%2"));
    EXPECT_TRUE(IsIPv6Text("2001:db8:0:0:0:0:0:1"));
    EXPECT_TRUE(IsIPv6Text("1::"));
    EXPECT_FALSE(IsIPv6Text("1.2.3.4"));
    EXPECT_FALSE(IsIPv6Text("1:2:3:4:5:6:7:8:9"));
    EXPECT_FALSE(IsIPv6Text("1::2::3"));
    EXPECT_FALSE(IsIPv6Text("fe80::1%eth0"));
    EXPECT_FALSE(IsIPv6Text("12345::1"));
    EXPECT_FALSE(IsIPv6Text("host:80x"));
    EXPECT_FALSE(IsIPv6Text(":::"));
    EXPECT_FALSE(IsIPv6Text(""));
    EXPECT_FALSE(IsIPv6Text("1:"));
}

TEST(Lines, UnfoldHeaderLine) {
    const std::vector<std::string> lines = {"Content-Type: text/plain;", "\tcharset=x  ", " = y",
                                            "Server: s", "  trailing", ""};
    size_t index = 0;
    EXPECT_EQ(UnfoldHeaderLine(lines, index), "Content-Type: text/plain; charset=x = y");
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(UnfoldHeaderLine(lines, index), "Server: s trailing");
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(UnfoldHeaderLine(lines, index), "");
    EXPECT_EQ(index, 6u);
    EXPECT_EQ(UnfoldHeaderLine(lines, index), "");
    EXPECT_EQ(index, 6u);

    // The last entry is never joined, nor is anything joined to an empty line.
    const std::vector<std::string> tail = {"A: 1", " last"};
    index = 0;
    EXPECT_EQ(UnfoldHeaderLine(tail, index), "A: 1");
    const std::vector<std::string> empty = {"", " x", "y"};
    index = 0;
    EXPECT_EQ(UnfoldHeaderLine(empty, index), "");
    EXPECT_EQ(index, 1u);
}

TEST(Lines, FindLineBreak) {
    std::string lineBreak = "stale";
    EXPECT_EQ(FindLineBreak("abc", lineBreak), -1);
    EXPECT_EQ(lineBreak, "");
    EXPECT_EQ(FindLineBreak("ab\r\ncd", lineBreak), 3);
    EXPECT_EQ(lineBreak, "\r\n");
    EXPECT_EQ(FindLineBreak("a\n\rb", lineBreak), 2);
    EXPECT_EQ(lineBreak, "\n\r");
    EXPECT_EQ(FindLineBreak("a\nb", lineBreak), 2);
    EXPECT_EQ(lineBreak, "\n");
    EXPECT_EQ(FindLineBreak("a\r", lineBreak), 2);
    EXPECT_EQ(lineBreak, "\r");
    EXPECT_EQ(FindLineBreak("\n\n", lineBreak), 1);
    EXPECT_EQ(lineBreak, "\n");
    EXPECT_EQ(FindLineBreak("", lineBreak), -1);
}

TEST(Streams, ReadAndWriteText) {
    platform::TMemoryStream stream;
    WriteTextToStream(stream, std::string("ab\0cd", 5));
    WriteTextToStream(stream, "");
    EXPECT_EQ(stream.Size(), 5);
    stream.SetPosition(1);
    EXPECT_EQ(ReadTextFromStream(stream, 2), std::string("b\0", 2));
    // Asking for more than there is gives what there is, without reserving
    // the asked size.
    EXPECT_EQ(ReadTextFromStream(stream, INT64_MAX), "cd");
    EXPECT_EQ(ReadTextFromStream(stream, 10), "");
    stream.SetPosition(0);
    EXPECT_EQ(ReadTextFromStream(stream, 0), "");
    EXPECT_EQ(ReadTextFromStream(stream, -5), "");

    const std::string big(200000, 'z');
    platform::TMemoryStream large;
    WriteTextToStream(large, big);
    large.SetPosition(0);
    EXPECT_EQ(ReadTextFromStream(large, 150000), big.substr(0, 150000));
}

}  // namespace
}  // namespace lunaro::net
