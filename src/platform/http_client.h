// HTTP requests that never block the frame loop: libcurl's multi interface
// (the library loaded by the first request, not at start-up),
// advanced by Poll() once per frame (from the timed task that waits for a
// request). A request is owned by its HttpTransfer; destroying the transfer
// (its task or component going away with the scene) cancels the request.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kestrova::platform {

struct HttpPostRequest {
  std::string url;
  // Form fields in the order they are sent, URL-encoded into the body.
  std::vector<std::pair<std::string, std::string>> fields;
  // Extra header lines, "Name: value".
  std::vector<std::string> headers;
  std::filesystem::path caFile;  // extra trusted roots, optional
  long timeoutMs = 10000;
  long connectTimeoutMs = 5000;
};

struct HttpResult {
  // The status line's code; 0 when no answer came (connection error, time-out).
  long status = 0;
  bool connectionError = false;
  std::string body;
  std::string errorText;  // the transport's error, empty when it answered
};

class HttpClient;

class HttpTransfer {
 public:
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  bool Done() const { return _done; }
  const HttpResult& Result() const { return _result; }

 private:
  friend class HttpClient;
  HttpTransfer() = default;

  HttpClient* _client = nullptr;
  void* _easy = nullptr;     // CURL*
  void* _headers = nullptr;  // curl_slist*
  std::string _body;         // the request body; curl reads it in place
  std::string _errorBuffer;
  HttpResult _result;
  bool _done = false;
};

class HttpClient {
 public:
  // Loads nothing yet: the HTTP library is loaded by the first request, or
  // by Preload.
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a POST; the transfer reports its result once Done(). Refuses
  // (a done transfer with an error) what it cannot start. TLS peer and host
  // checks are always on; redirects are not followed.
  std::unique_ptr<HttpTransfer> Post(const HttpPostRequest& request);
  // Moves every running request on without waiting; finished ones become Done.
  void Poll();
  std::size_t Running() const { return _transfers.size(); }
  // Loads the HTTP library on a thread of its own, so the first request
  // does not pay for it on the caller's thread.
  void Preload();

  // "a=1&b=2" with every name and value percent-encoded (RFC 3986 unreserved
  // characters kept).
  static std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields);

 private:
  friend class HttpTransfer;
  void Remove(HttpTransfer& transfer);

  void* _multi = nullptr;  // CURLM*, made by the first request
  std::vector<HttpTransfer*> _transfers;
  std::thread _preloading;
};

// RFC 4648 Base64 with padding.
std::string Base64Encode(const std::string& bytes);
// RFC 3986 percent-encoding of everything but the unreserved characters.
std::string PercentEncode(const std::string& text);

}  // namespace kestrova::platform
