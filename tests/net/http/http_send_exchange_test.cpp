// What the client sends, what a watcher of its socket sees, and how an
// exchange fails, against a scripted server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/http/http_send.h"
#include "net/socket/ssl_plugin_choice.h"
#include "net/text_utils.h"
#include "platform/socket_errors.h"
#include "tests/net/http/http_scripted_peer.h"
#include "tests/support/test_support.h"

namespace lunaro::net {
namespace {

using testkit::AnswerRequest;
using testkit::PeerScript;
using testkit::ScriptedPeer;
using testkit::StatusReport;
using testkit::UrlOf;

const std::string kOk = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";

class HttpExchange : public ::testing::Test {
protected:
    HttpExchange() { http.Timeout = 5000; }

    // The request head the client sent (the peer read up to its end).
    static std::string RequestHead(ScriptedPeer& peer) {
        EXPECT_TRUE(peer.WaitDone());
        const std::string received = peer.Received();
        return received.substr(0, received.find("\r\n\r\n") + 4);
    }

    THTTPSend http;
};

TEST_F(HttpExchange, PackageDownloadRequestBytes) {
    ScriptedPeer peer(AnswerRequest(kOk));
    http.RangeStart = 4096;
    http.Headers().Add("X-Extra: 1");
    ASSERT_TRUE(http.HTTPMethod("GET", UrlOf(peer, "/pacotes/banco.zip")));
    EXPECT_EQ(peer.Received(), "GET /pacotes/banco.zip HTTP/1.0\r\nHost: 127.0.0.1:" + peer.PortText() +
                                   "\r\nKeep-Alive: 300\r\nConnection: keep-alive\r\nRange: bytes=4096-\r\n"
                                   "User-Agent: Mozilla/4.0 (compatible; Corvane)\r\nX-Extra: 1\r\n\r\n");
    EXPECT_EQ(http.RangeStart, 0);
    EXPECT_EQ(http.Document().ToString(), "ok");
}

TEST_F(HttpExchange, StatusReportsOfOneGet) {
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n";
    PeerScript script;
    script.ReadUntil("\r\n\r\n").Send(head).Pause(300).Send("0123456789").Close();
    ScriptedPeer peer(std::move(script));
    std::vector<std::string> events;
    http.Sock().OnStatus = [&](TBlockSocket*, THookSocketReason reason, const std::string& value) {
        if (reason == THookSocketReason::HR_CanRead) return;  // only when the socket had to wait
        events.push_back("status " + std::to_string(static_cast<int>(reason)) + " '" + value + "' " +
                         std::to_string(http.ResultCode()) + " " + std::to_string(http.DownloadSize()));
    };
    http.Sock().OnMonitor = [&](TBlockSocket*, bool writing, const void*, int len) {
        events.push_back(std::string(writing ? "write " : "read ") + std::to_string(len));
    };
    ASSERT_TRUE(http.HTTPMethod("GET", UrlOf(peer, "/x")));
    const std::string target = "127.0.0.1:" + peer.PortText();
    const std::string request = std::to_string(peer.Received().size());
    const std::string headSize = std::to_string(head.size());
    EXPECT_EQ(events, (std::vector<std::string>{
                          "status 3 '' 500 0", "status 0 '" + target + "' 500 0", "status 1 '" + target + "' 500 0",
                          "status 2 'IPv4' 500 0", "status 5 '" + target + "' 500 0", "write " + request,
                          "status 11 '" + request + "' 500 0", "status 10 '" + headSize + "' 500 0",
                          "read " + headSize, "status 10 '10' 200 10", "read 10", "status 3 '' 200 10"}));
}

TEST_F(HttpExchange, CredentialsFromUrlOrClient) {
    {
        ScriptedPeer peer(AnswerRequest(kOk));
        ASSERT_TRUE(http.HTTPMethod("GET", "http://us%40er:p%3Ass@127.0.0.1:" + peer.PortText() + "/"));
        EXPECT_NE(RequestHead(peer).find("\r\nAuthorization: Basic " + Base64Encode("us@er:p:ss") + "\r\n"),
                  std::string::npos);
    }
    {
        ScriptedPeer peer(AnswerRequest(kOk));
        http.UserName = "operador";
        http.Password = "senh\xC3\xA3";  // UTF-8 text goes out in the system code page
        ASSERT_TRUE(http.HTTPMethod("GET", UrlOf(peer)));
        EXPECT_NE(RequestHead(peer).find("\r\nAuthorization: Basic " + Base64Encode("operador:senh\xE3") + "\r\n"),
                  std::string::npos);
    }
}

TEST_F(HttpExchange, AtSignAfterTheAuthorityNeitherRedirectsNorSendsCredentials) {
    ScriptedPeer peer(AnswerRequest(kOk));
    // Read as user information this would connect to 127.0.0.2.
    ASSERT_TRUE(http.HTTPMethod("GET", "http://127.0.0.1:" + peer.PortText() + "#@127.0.0.2:1/f"));
    const std::string head = RequestHead(peer);
    EXPECT_EQ(head.substr(0, 16), "GET / HTTP/1.0\r\n");
    EXPECT_EQ(head.find("Authorization"), std::string::npos);
}

TEST_F(HttpExchange, CookieOfOneHostIsNotSentToAnother) {
    {
        ScriptedPeer peer(AnswerRequest("HTTP/1.0 302 Found\r\nSet-Cookie: sid=secret\r\nContent-Length: 0\r\n\r\n"));
        ASSERT_TRUE(http.HTTPMethod("GET", UrlOf(peer)));
    }
    {
        ScriptedPeer peer(AnswerRequest(kOk));
        http.Clear();  // as a worker does before each request: the answer's lines are no request lines
        ASSERT_TRUE(http.HTTPMethod("GET", "http://localhost:" + peer.PortText() + "/"));
        EXPECT_EQ(RequestHead(peer).find("Cookie"), std::string::npos);
    }
    {
        ScriptedPeer peer(AnswerRequest(kOk));
        http.Clear();
        ASSERT_TRUE(http.HTTPMethod("GET", UrlOf(peer)));
        EXPECT_NE(RequestHead(peer).find("\r\nCookie: sid=secret\r\n"), std::string::npos);
    }
}

TEST_F(HttpExchange, SmallBodyGoesOutWithTheHead) {
    PeerScript script;
    script.ReadUntil("\r\n\r\n").Read(7).Send(kOk).Close();
    ScriptedPeer peer(std::move(script));
    http.Document().WriteBuffer("a=1&b=2", 7);
    http.MimeType = "application/x-www-form-urlencoded";
    ASSERT_TRUE(http.HTTPMethod("post", UrlOf(peer, "/form")));
    const std::string received = peer.Received();
    EXPECT_EQ(received.substr(0, 22), "POST /form HTTP/1.0\r\nH");
    EXPECT_NE(received.find("\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n\r\na=1&b=2"),
              std::string::npos);
    EXPECT_EQ(http.UploadSize(), static_cast<int64_t>(received.size()));
    EXPECT_EQ(http.Document().ToString(), "ok");
}

TEST_F(HttpExchange, LargeBodyIsStreamedAndTheInputStreamTruncated) {
    const std::string payload(100000, 'p');
    PeerScript script;
    script.ReadUntil("\r\n\r\n").Read(payload.size()).Send(kOk).Close();
    ScriptedPeer peer(std::move(script));
    platform::TMemoryStream input;
    input.WriteBuffer(payload.data(), static_cast<int64_t>(payload.size()));
    http.InputStream = &input;
    ASSERT_TRUE(http.HTTPMethod("PUT", UrlOf(peer, "/up")));
    EXPECT_EQ(http.UploadSize(), 100000);
    const std::string received = peer.Received();
    EXPECT_EQ(received.substr(received.size() - payload.size()), payload);
    EXPECT_EQ(input.Size(), 0);
}

TEST_F(HttpExchange, ExpectContinueSendsTheBodyAfterAnInterimAnswer) {
    PeerScript script;
    script.ReadUntil("\r\n\r\n")
        .Send("HTTP/1.1 100 Continue\r\n\r\n")
        .Read(5)
        .Send("HTTP/1.1 201 Created\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")
        .Close();
    ScriptedPeer peer(std::move(script));
    http.Protocol = "1.1";
    http.Status100 = true;
    http.Document().WriteBuffer("hello", 5);
    ASSERT_TRUE(http.HTTPMethod("POST", UrlOf(peer)));
    EXPECT_NE(peer.Received().find("\r\nExpect: 100-continue\r\n\r\nhello"), std::string::npos);
    EXPECT_EQ(http.UploadSize(), 5);
    EXPECT_EQ(http.ResultCode(), 201);
    EXPECT_EQ(http.Headers()[0], "HTTP/1.1 201 Created");
    EXPECT_EQ(http.Document().ToString(), "ok");
}

TEST_F(HttpExchange, ExpectContinueRefusedKeepsTheFinalAnswerAndWithholdsTheBody) {
    PeerScript script;
    script.ReadUntil("\r\n\r\n")
        .Send("HTTP/1.1 417 Expectation Failed\r\nContent-Length: 3\r\nX-Why: no\r\n\r\nbad")
        .AwaitClientClose(3000);
    ScriptedPeer peer(std::move(script));
    http.Protocol = "1.1";
    http.Status100 = true;
    http.Document().WriteBuffer("hello", 5);
    std::vector<StatusReport> reports;
    testkit::RecordStatus(http, reports);
    ASSERT_TRUE(http.HTTPMethod("POST", UrlOf(peer)));
    EXPECT_EQ(http.ResultCode(), 417);
    EXPECT_EQ(http.Headers().Text(),
              "HTTP/1.1 417 Expectation Failed\r\nContent-Length: 3\r\nX-Why: no\r\n\r\n");
    EXPECT_EQ(http.Document().ToString(), "bad");
    EXPECT_EQ(http.UploadSize(), 0);
    // The server never got the body it declined, so the connection cannot serve another request.
    EXPECT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Received().find("hello"), std::string::npos);
    EXPECT_EQ(reports.back().Reason, THookSocketReason::HR_SocketClose);
}

TEST_F(HttpExchange, KeptConnectionServesTheNextRequest) {
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    PeerScript script;
    script.ReadUntil("\r\n\r\n").Send(answer).ReadUntil("\r\n\r\n").Send(answer).AwaitClientClose(3000);
    ScriptedPeer peer(std::move(script));
    http.Protocol = "1.1";
    int connects = 0;
    http.Sock().OnStatus = [&](TBlockSocket*, THookSocketReason reason, const std::string&) {
        connects += reason == THookSocketReason::HR_Connect;
    };
    ASSERT_TRUE(http.HTTPMethod("GET", UrlOf(peer, "/1")));
    ASSERT_TRUE(http.HTTPMethod("GET", UrlOf(peer, "/2")));
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(http.Document().ToString(), "ok");
}

TEST_F(HttpExchange, HttpsToAPlainPeerFailsAtTheHandshake) {
    PeerScript script;
    script.AwaitClientClose(3000);
    ScriptedPeer peer(std::move(script));
    http.Timeout = 1000;
    EXPECT_FALSE(http.HTTPMethod("GET", "https://127.0.0.1:" + peer.PortText() + "/"));
    EXPECT_EQ(http.ResultCode(), 500);
    EXPECT_EQ(http.Sock().LastError(), 10091);
    // Without the TLS module the handshake cannot even start.
    if (!TLSModuleProblem().empty()) {
        EXPECT_EQ(http.Sock().LastErrorDesc(), "SSL/TLS support is not compiled!");
    }
}

TEST_F(HttpExchange, RefusedConnectionLeaves500AndNoClosingReport) {
    std::vector<StatusReport> reports;
    testkit::RecordStatus(http, reports);
    EXPECT_FALSE(http.HTTPMethod("GET", "http://127.0.0.1:" + std::to_string(testkit::FreeLoopbackPort()) + "/"));
    EXPECT_EQ(http.ResultCode(), 500);
    EXPECT_EQ(http.ResultString(), "");
    EXPECT_EQ(http.Sock().LastError(), platform::WSAECONNREFUSED);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().Reason, THookSocketReason::HR_Connect);
}

TEST_F(HttpExchange, AbortFromTheMonitorHookStopsTheTransfer) {
    PeerScript script;
    script.ReadUntil("\r\n\r\n")
        .Send("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n0123456789")
        .Pause(300)
        .Send(std::string(90, 'x'))
        .Close();
    ScriptedPeer peer(std::move(script));
    http.Sock().OnMonitor = [&](TBlockSocket*, bool writing, const void*, int) {
        if (!writing) http.Abort();
    };
    EXPECT_FALSE(http.HTTPMethod("GET", UrlOf(peer)));
    EXPECT_EQ(http.ResultCode(), 200);
    EXPECT_EQ(http.Sock().LastError(), platform::WSAECONNABORTED);
}

TEST_F(HttpExchange, LineBreakInUrlOrMethodIsRefusedBeforeAnythingIsSent) {
    std::vector<StatusReport> reports;
    testkit::RecordStatus(http, reports);
    EXPECT_FALSE(http.HTTPMethod("GET", "http://127.0.0.1:1/a\r\nX-Injected: yes"));
    EXPECT_FALSE(http.HTTPMethod("GET /x HTTP/1.0\nX-Injected: yes\n", "http://127.0.0.1:1/"));
    EXPECT_EQ(http.ResultCode(), 500);
    EXPECT_EQ(http.Sock().LastError(), platform::WSAEINVAL);
    for (const StatusReport& report : reports) EXPECT_EQ(report.Reason, THookSocketReason::HR_Error);
}

}  // namespace
}  // namespace lunaro::net
