/*
 * Checks the form and Base64 encoders on their own, then the client against a local server whose
 * handler chooses the status of each answer. Post returns a transfer at once, and the tests call
 * Poll over and over, as a frame loop would, until that transfer is done and its result can be
 * read. A handler that returns 0 makes the server hold the request without an answer, which the
 * tests on blocking, timeouts and cancelling rely on.
 */
#include "platform/http_client.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/local_http_server.h"

namespace kestrova::platform {
namespace {

using test::LocalHttpServer;

// Polls as a frame loop would, a frame at a time, until the transfer is done
// or `frames` frames have passed.
bool PollUntilDone(HttpClient& client, const HttpTransfer& transfer, int frames = 2000) {
  // With the default of 2000 frames and 5 ms of sleep in each, a transfer that never ends makes
  // this return false after roughly ten seconds instead of hanging the test.
  for (int frame = 0; frame < frames && !transfer.Done(); ++frame) {
    client.Poll();
    // Done is asked again because the Poll just made may have finished the transfer, and then the
    // sleep would be wasted.
    if (!transfer.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return transfer.Done();
}

// Polls until the request has reached the server (or about two seconds).
void PollUntilArrived(HttpClient& client, const LocalHttpServer& server) {
  // Running out of frames is not reported, so a caller that depends on the arrival has to check
  // the server's count itself.
  for (int frame = 0; frame < 2000 && server.Arrived() == 0; ++frame) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Headers are given as complete "Name: value" lines and expected unchanged in the request, while
// the fields are encoded and keep their order.
HttpPostRequest Form(std::string url) {
  HttpPostRequest request;
  request.url = std::move(url);
  request.fields = {{"request_code", "Ab12"}, {"stage_id", "K01_Atelier"}};
  request.headers = {"AUTHORIZATION: Basic dG9sdmFuZTo="};
  return request;
}

TEST(HttpEncodingTest, PercentEncodingKeepsOnlyUnreservedCharacters) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Escaping works on bytes, not characters: the three bytes EF BC 9A become three escapes. A
  // space turns into %20 and not into a plus sign.
  for (const Case& c : {Case{"K01_Atelier", "K01_Atelier"}, Case{"a-b.c_d~e", "a-b.c_d~e"}, Case{"a b", "a%20b"},
                        Case{"a+b&c=d", "a%2Bb%26c%3Dd"}, Case{"\xEF\xBC\x9A", "%EF%BC%9A"}, Case{"\n", "%0A"},
                        Case{"/?#%", "%2F%3F%23%25"}, Case{"", ""}}) {
    EXPECT_EQ(PercentEncode(c.in), c.out) << c.in;
  }
  // An "&" inside a value has to be escaped, or the receiver would split the field there. "S&1"
  // therefore goes out as "S%261".
  EXPECT_EQ(HttpClient::EncodeForm({{"request_code", "x y"}, {"stage_id", "S&1"}}),
            "request_code=x%20y&stage_id=S%261")
      << "the fields in their order, names and values encoded";
}

TEST(HttpEncodingTest, Base64FollowsRfc4648WithPadding) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The lengths from 0 to 6 cover each padding case: one leftover byte gives "==", two give "=",
  // none gives no padding. The bytes FF FE split into the six-bit values 63, 63 and 56, giving
  // "//4=", and would come out wrong if bytes were taken as signed.
  for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                        Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"},
                        Case{"tolvane:", "dG9sdmFuZTo="}, Case{"\xFF\xFE", "//4="}}) {
    EXPECT_EQ(Base64Encode(c.in), c.out) << c.in;
  }
}

TEST(HttpClientTest, PostsTheFormWithItsHeadersAndReportsTheStatus) {
  struct Case {
    const char* name;
    int status;
  };
  for (const Case& c : {Case{"accepted", 200}, Case{"server error", 500}, Case{"not found", 404}}) {
    SCOPED_TRACE(c.name);
    // Capturing the case by reference works because the server is destroyed at the end of the loop
    // body, before the case goes away.
    LocalHttpServer server([&c](const std::string&) { return c.status; });
    HttpClient client;
    std::unique_ptr<HttpTransfer> transfer = client.Post(Form(server.Url("/stats/send_play_count.php")));
    ASSERT_TRUE(PollUntilDone(client, *transfer));
    EXPECT_EQ(transfer->Result().status, c.status);
    // An answer of 404 or 500 is still an answer. connectionError is kept for requests that got
    // none.
    EXPECT_FALSE(transfer->Result().connectionError);
    EXPECT_EQ(transfer->Result().body, "reply " + std::to_string(c.status));

    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& raw = requests[0];
    // rfind with position 0 can match at the very start only, so this is a prefix test.
    EXPECT_EQ(raw.rfind("POST /stats/send_play_count.php HTTP/1.1\r\n", 0), 0u) << raw;
    EXPECT_NE(raw.find("\r\nAUTHORIZATION: Basic dG9sdmFuZTo=\r\n"), std::string::npos) << raw;
    EXPECT_NE(raw.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << raw;
    EXPECT_EQ(raw.find("Expect:"), std::string::npos) << "no 100-continue round trip";
    // The body begins after the blank line that closes the headers, hence the step over the four
    // characters of "\r\n\r\n".
    EXPECT_EQ(raw.substr(raw.find("\r\n\r\n") + 4), "request_code=Ab12&stage_id=K01_Atelier");
  }
}

TEST(HttpClientTest, ARefusedConnectionIsAConnectionErrorWithoutStatus) {
  HttpClient client;
  std::unique_ptr<HttpTransfer> transfer =
      client.Post(Form("http://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()) + "/x"));
  ASSERT_TRUE(PollUntilDone(client, *transfer));
  EXPECT_TRUE(transfer->Result().connectionError);
  // Status 0 means that no HTTP answer was received.
  EXPECT_EQ(transfer->Result().status, 0);
  EXPECT_FALSE(transfer->Result().errorText.empty());
}

TEST(HttpClientTest, OnlyHttpAndHttpsAreRequested) {
  HttpClient client;
  // A scheme that is refused still yields a transfer that finishes with a connection error, so
  // callers handle it in the same way as a failed request.
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
    std::unique_ptr<HttpTransfer> transfer = client.Post(Form(url));
    ASSERT_TRUE(PollUntilDone(client, *transfer)) << url;
    EXPECT_TRUE(transfer->Result().connectionError) << url;
  }
}

// Polling never waits for the network: while the server holds the request,
// every poll returns at once (the test thread alone polls and releases, so a
// blocking poll would never get to the release); the server is then let go.
TEST(HttpClientTest, PollingDoesNotWaitForAServerThatHolds) {
  LocalHttpServer server([](const std::string&) { return 0; });
  HttpClient client;
  std::unique_ptr<HttpTransfer> transfer = client.Post(Form(server.Url("/hang")));
  PollUntilArrived(client, server);
  // Makes sure the server really holds the request. Otherwise the polls below might just be
  // watching a connection being set up.
  ASSERT_EQ(server.Arrived(), 1u);
  for (int frame = 0; frame < 100; ++frame) client.Poll();
  EXPECT_FALSE(transfer->Done()) << "no answer came, so the request still runs";
  server.Release();
  ASSERT_TRUE(PollUntilDone(client, *transfer));
  EXPECT_TRUE(transfer->Result().connectionError) << "closed without an answer";
}

TEST(HttpClientTest, AServerThatNeverAnswersTimesOut) {
  LocalHttpServer server([](const std::string&) { return 0; });
  HttpClient client;
  HttpPostRequest request = Form(server.Url("/hang"));
  request.timeoutMs = 300;  // the game's is 10 s; the behaviour is the same
  std::unique_ptr<HttpTransfer> transfer = client.Post(request);
  ASSERT_TRUE(PollUntilDone(client, *transfer));
  EXPECT_TRUE(transfer->Result().connectionError);
  EXPECT_EQ(transfer->Result().status, 0);
  // The first letter is left out so that both "Timed out" and "timed out" match.
  EXPECT_NE(transfer->Result().errorText.find("imed out"), std::string::npos) << transfer->Result().errorText;
}

// Two requests in flight at once, answered in the reverse order: each
// transfer reports its own server's answer.
TEST(HttpClientTest, RequestsInFlightTogetherEachGetTheirOwnAnswer) {
  LocalHttpServer server([](const std::string& request) {
    return request.find("POST /clear") == 0 ? 200 : 500;
  });
  HttpClient client;
  std::unique_ptr<HttpTransfer> badge = client.Post(Form(server.Url("/badge")));
  std::unique_ptr<HttpTransfer> clear = client.Post(Form(server.Url("/clear")));
  // Both requests count as running as soon as they are posted, before the first Poll.
  EXPECT_EQ(client.Running(), 2u);
  // Poll is not tied to one transfer, so "clear" may finish while this waits for "badge". The next
  // wait then returns without polling.
  ASSERT_TRUE(PollUntilDone(client, *badge));
  ASSERT_TRUE(PollUntilDone(client, *clear));
  EXPECT_EQ(clear->Result().status, 200);
  EXPECT_EQ(badge->Result().status, 500);
  EXPECT_EQ(client.Running(), 0u);
}

TEST(HttpClientTest, DroppingATransferCancelsItsRequest) {
  LocalHttpServer server([](const std::string&) { return 0; });
  HttpClient client;
  std::unique_ptr<HttpTransfer> transfer = client.Post(Form(server.Url("/hang")));
  PollUntilArrived(client, server);
  ASSERT_EQ(client.Running(), 1u);
  // Destroying the transfer is the way to cancel. The request leaves the running count at once,
  // without a further Poll.
  transfer.reset();
  EXPECT_EQ(client.Running(), 0u);
  client.Poll();  // nothing left to move on, nothing touched
  server.Release();
}

}  // namespace
}  // namespace kestrova::platform
