/*
 * Sends form POSTs through libcurl's multi interface without waiting for them. Post builds an easy
 * handle whose options point into the HttpTransfer it returns, then queues it. Repeated Poll calls
 * move the queue on, copy each finished outcome into its transfer and unlink it. The caller owns
 * the transfer and the client keeps a plain pointer to it, so whichever dies first unhooks itself
 * from the other. Only the library loading is guarded for threads: Post, Poll and the destruction
 * of transfers touch the same unlocked list and belong on one thread.
 */
#include "platform/http_client.h"

#include <algorithm>
#include <mutex>

#include <curl/curl.h>

#include "platform/runtime_library.h"

namespace kestrova::platform {

namespace {

// libcurl may deliver a body in many pieces, so each is appended. Returning any count other than
// the one received would make libcurl abort the transfer with a write error.
size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// libcurl and the two dozen libraries it brings (TLS, compression, name
// lookups) are loaded where the first request needs them, not by every
// start of the program: the table of its calls, filled once per process.
struct CurlCalls {
  // The option and info calls are variadic, so nothing converts their arguments: callers must pass
  // the exact type libcurl reads, such as 1L rather than 1 for a long option.
  CURLcode (*globalInit)(long);
  CURL* (*easyInit)();
  void (*easyCleanup)(CURL*);
  CURLcode (*easySetopt)(CURL*, CURLoption, ...);
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
  const char* (*easyStrerror)(CURLcode);
  curl_slist* (*slistAppend)(curl_slist*, const char*);
  void (*slistFreeAll)(curl_slist*);
  CURLM* (*multiInit)();
  CURLMcode (*multiCleanup)(CURLM*);
  CURLMcode (*multiAddHandle)(CURLM*, CURL*);
  CURLMcode (*multiRemoveHandle)(CURLM*, CURL*);
  CURLMcode (*multiPerform)(CURLM*, int*);
  CURLMsg* (*multiInfoRead)(CURLM*, int*);
};

// The loaded library's calls (and libcurl's global set-up, done once
// before the first handle), or null with `error` saying why not. Safe from
// any thread; the library stays loaded to the process's end.
const CurlCalls* Curl(std::string* error = nullptr) {
  static std::once_flag once;
  static CurlCalls calls{};
  static const CurlCalls* loaded = nullptr;
  static std::string problem;
  // A caller arriving while another thread is still loading waits here until it has finished. A
  // failure also counts as the one run, so it is not tried again and each later call reports the
  // same problem.
  std::call_once(once, [] {
    RuntimeLibrary library("libcurl.so.4", "the HTTP library");
    library.Find(calls.globalInit, "curl_global_init");
    library.Find(calls.easyInit, "curl_easy_init");
    library.Find(calls.easyCleanup, "curl_easy_cleanup");
    library.Find(calls.easySetopt, "curl_easy_setopt");
    library.Find(calls.easyGetinfo, "curl_easy_getinfo");
    library.Find(calls.easyStrerror, "curl_easy_strerror");
    library.Find(calls.slistAppend, "curl_slist_append");
    library.Find(calls.slistFreeAll, "curl_slist_free_all");
    library.Find(calls.multiInit, "curl_multi_init");
    library.Find(calls.multiCleanup, "curl_multi_cleanup");
    library.Find(calls.multiAddHandle, "curl_multi_add_handle");
    library.Find(calls.multiRemoveHandle, "curl_multi_remove_handle");
    library.Find(calls.multiPerform, "curl_multi_perform");
    library.Find(calls.multiInfoRead, "curl_multi_info_read");
    problem = library.Problem();
    if (!problem.empty()) return;
    if (calls.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      problem = "the HTTP library could not start";
      return;
    }
    // Set last, so a non-null result means that every call was found and the global set-up
    // succeeded.
    loaded = &calls;
  });
  if (loaded == nullptr && error != nullptr) *error = problem;
  return loaded;
}

}  // namespace

std::string PercentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // A plain char may be signed, and a byte above 0x7F would then give a negative index into
    // kHex. As unsigned, the two UTF-8 bytes C3 A9 become "%C3%A9". A space becomes "%20", not
    // "+".
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string Base64Encode(const std::string& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Three bytes make 24 bits, written as four 6-bit letters: "Man" is 0x4D616E, giving 19, 22, 5,
  // 46, or "TWFu". Testing i + 2 rather than subtracting from size() avoids unsigned wrap-around
  // on short input.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes are left; the absent ones count as zero bits and "=" fills the group up to
  // four letters. "M" gives "TQ==" and "Ma" gives "TWE=".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string HttpClient::EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    // Even an empty name and value add "=", so the body is empty only before the first field.
    if (!body.empty()) body += '&';
    body += PercentEncode(name) + "=" + PercentEncode(value);
  }
  return body;
}

HttpTransfer::~HttpTransfer() {
  // The order matters: the handle leaves the multi handle before it is cleaned up, and the header
  // list is freed after the handle that refers to it.
  if (_client) _client->Remove(*this);
  // A handle exists only once the library was loaded.
  if (_easy) Curl()->easyCleanup(static_cast<CURL*>(_easy));
  if (_headers) Curl()->slistFreeAll(static_cast<curl_slist*>(_headers));
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
  // Destroying a thread that is still joinable ends the program, so a preload in progress is
  // waited for.
  if (_preloading.joinable()) _preloading.join();
  // Transfers that outlive the client are detached: they stay not done.
  for (HttpTransfer* transfer : _transfers) {
    // The easy handles stay with their transfers, which free them later. Clearing _client stops
    // those destructors from calling back into a client that is gone.
    Curl()->multiRemoveHandle(static_cast<CURLM*>(_multi), static_cast<CURL*>(transfer->_easy));
    transfer->_client = nullptr;
  }
  _transfers.clear();
  if (_multi) Curl()->multiCleanup(static_cast<CURLM*>(_multi));
}

void HttpClient::Preload() {
  // One preload per client is enough, and an existing multi handle proves that the library is
  // already loaded.
  if (_preloading.joinable() || _multi) return;
  _preloading = std::thread([] { Curl(); });
}

void HttpClient::Remove(HttpTransfer& transfer) {
  // A transfer that is not in the list is left alone, so the call is harmless for one already
  // unlinked.
  const auto it = std::find(_transfers.begin(), _transfers.end(), &transfer);
  if (it == _transfers.end()) return;
  Curl()->multiRemoveHandle(static_cast<CURLM*>(_multi), static_cast<CURL*>(transfer._easy));
  _transfers.erase(it);
  transfer._client = nullptr;
}

std::unique_ptr<HttpTransfer> HttpClient::Post(const HttpPostRequest& request) {
  std::unique_ptr<HttpTransfer> transfer(new HttpTransfer());
  // Failures come back as a transfer that is already done, so callers handle them the same way as
  // a request that failed later. Whatever the transfer holds by then is freed by its destructor.
  const auto fail = [&transfer](std::string why) {
    transfer->_result.connectionError = true;
    transfer->_result.errorText = std::move(why);
    transfer->_done = true;
    return std::move(transfer);
  };
  std::string loadError;
  const CurlCalls* curl = Curl(&loadError);
  if (curl == nullptr) return fail(loadError);
  if (!_multi) _multi = curl->multiInit();
  CURL* easy = _multi ? curl->easyInit() : nullptr;
  if (!easy) return fail("the HTTP library could not start a request");
  transfer->_easy = easy;
  // libcurl keeps the pointers to the body, the error buffer and the result without copying what
  // they point at. They therefore live in the heap-allocated transfer and must not be reassigned
  // or resized while the request runs.
  transfer->_body = EncodeForm(request.fields);
  transfer->_errorBuffer.assign(CURL_ERROR_SIZE, '\0');

  curl_slist* headers = nullptr;
  for (const std::string& line : request.headers) headers = curl->slistAppend(headers, line.c_str());
  // No "Expect: 100-continue" round trip for a small form.
  headers = curl->slistAppend(headers, "Expect:");
  transfer->_headers = headers;

  curl->easySetopt(easy, CURLOPT_URL, request.url.c_str());
  // Any other scheme in the URL, such as file:, makes the request fail.
  curl->easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl->easySetopt(easy, CURLOPT_POST, 1L);
  curl->easySetopt(easy, CURLOPT_POSTFIELDS, transfer->_body.c_str());
  curl->easySetopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(transfer->_body.size()));
  curl->easySetopt(easy, CURLOPT_HTTPHEADER, headers);
  // A redirect is thus an ordinary result, with its 3xx status and its own body.
  curl->easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl->easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl->easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.caFile.empty()) {
    // The file's roots join the system's: the file as the bundle, the
    // system's hashed folder still searched.
    curl->easySetopt(easy, CURLOPT_CAINFO, request.caFile.c_str());
    curl->easySetopt(easy, CURLOPT_CAPATH, "/etc/ssl/certs");
  }
  // The first limit covers the whole request, connecting included; the second covers the
  // connection phase alone.
  curl->easySetopt(easy, CURLOPT_TIMEOUT_MS, request.timeoutMs);
  curl->easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
  // Keeps libcurl from using signals for time-outs, which is unsuitable in a program with several
  // threads.
  curl->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl->easySetopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
  curl->easySetopt(easy, CURLOPT_WRITEDATA, &transfer->_result.body);
  curl->easySetopt(easy, CURLOPT_ERRORBUFFER, transfer->_errorBuffer.data());
  // Lets Poll get from a finished easy handle back to its transfer.
  curl->easySetopt(easy, CURLOPT_PRIVATE, transfer.get());

  if (curl->multiAddHandle(static_cast<CURLM*>(_multi), easy) != CURLM_OK) {
    return fail("the HTTP library could not queue the request");
  }
  // Linked only once queued: a transfer that failed above has no client, so its destructor does
  // not try to remove it from the queue.
  transfer->_client = this;
  _transfers.push_back(transfer.get());
  return transfer;
}

void HttpClient::Poll() {
  if (!_multi || _transfers.empty()) return;
  const CurlCalls* curl = Curl();
  CURLM* multi = static_cast<CURLM*>(_multi);
  int running = 0;
  curl->multiPerform(multi, &running);
  int queued = 0;
  while (CURLMsg* message = curl->multiInfoRead(multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    // Handle and code are copied out now because the message is no longer valid once Remove takes
    // the handle out of the multi handle.
    CURL* easy = message->easy_handle;
    const CURLcode code = message->data.result;
    void* owner = nullptr;
    curl->easyGetinfo(easy, CURLINFO_PRIVATE, &owner);
    auto* transfer = static_cast<HttpTransfer*>(owner);
    long status = 0;
    curl->easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    transfer->_result.status = status;
    // Only transport failures count as errors here. A 404 or 500 arrives with CURLE_OK, so callers
    // must look at the status themselves.
    if (code != CURLE_OK) {
      transfer->_result.connectionError = true;
      // The buffer may hold a more specific text than the code's general description, which serves
      // when the buffer is empty.
      const std::string detail(transfer->_errorBuffer.c_str());
      transfer->_result.errorText = detail.empty() ? curl->easyStrerror(code) : detail;
    }
    transfer->_done = true;
    Remove(*transfer);
  }
}

}  // namespace kestrova::platform
