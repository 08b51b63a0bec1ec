#include "platform/http_client.h"

#include <algorithm>

#include <curl/curl.h>

namespace kestrova::platform {

namespace {

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// libcurl's global set-up, once for the process before the first handle.
void EnsureCurlGlobal() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ready;
}

}  // namespace

std::string PercentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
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
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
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
    if (!body.empty()) body += '&';
    body += PercentEncode(name) + "=" + PercentEncode(value);
  }
  return body;
}

HttpTransfer::~HttpTransfer() {
  if (_client) _client->Remove(*this);
  if (_easy) curl_easy_cleanup(static_cast<CURL*>(_easy));
  if (_headers) curl_slist_free_all(static_cast<curl_slist*>(_headers));
}

HttpClient::HttpClient() {
  EnsureCurlGlobal();
  _multi = curl_multi_init();
}

HttpClient::~HttpClient() {
  // Transfers that outlive the client are detached: they stay not done.
  for (HttpTransfer* transfer : _transfers) {
    curl_multi_remove_handle(static_cast<CURLM*>(_multi), static_cast<CURL*>(transfer->_easy));
    transfer->_client = nullptr;
  }
  _transfers.clear();
  if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void HttpClient::Remove(HttpTransfer& transfer) {
  const auto it = std::find(_transfers.begin(), _transfers.end(), &transfer);
  if (it == _transfers.end()) return;
  curl_multi_remove_handle(static_cast<CURLM*>(_multi), static_cast<CURL*>(transfer._easy));
  _transfers.erase(it);
  transfer._client = nullptr;
}

std::unique_ptr<HttpTransfer> HttpClient::Post(const HttpPostRequest& request) {
  std::unique_ptr<HttpTransfer> transfer(new HttpTransfer());
  const auto fail = [&transfer](std::string why) {
    transfer->_result.connectionError = true;
    transfer->_result.errorText = std::move(why);
    transfer->_done = true;
    return std::move(transfer);
  };
  CURL* easy = _multi ? curl_easy_init() : nullptr;
  if (!easy) return fail("the HTTP library could not start a request");
  transfer->_easy = easy;
  transfer->_body = EncodeForm(request.fields);
  transfer->_errorBuffer.assign(CURL_ERROR_SIZE, '\0');

  curl_slist* headers = nullptr;
  for (const std::string& line : request.headers) headers = curl_slist_append(headers, line.c_str());
  // No "Expect: 100-continue" round trip for a small form.
  headers = curl_slist_append(headers, "Expect:");
  transfer->_headers = headers;

  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->_body.c_str());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(transfer->_body.size()));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.caFile.empty()) {
    // The file's roots join the system's: the file as the bundle, the
    // system's hashed folder still searched.
    curl_easy_setopt(easy, CURLOPT_CAINFO, request.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_CAPATH, "/etc/ssl/certs");
  }
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.timeoutMs);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->_result.body);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->_errorBuffer.data());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());

  if (curl_multi_add_handle(static_cast<CURLM*>(_multi), easy) != CURLM_OK) {
    return fail("the HTTP library could not queue the request");
  }
  transfer->_client = this;
  _transfers.push_back(transfer.get());
  return transfer;
}

void HttpClient::Poll() {
  if (!_multi || _transfers.empty()) return;
  CURLM* multi = static_cast<CURLM*>(_multi);
  int running = 0;
  curl_multi_perform(multi, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    const CURLcode code = message->data.result;
    void* owner = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
    auto* transfer = static_cast<HttpTransfer*>(owner);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    transfer->_result.status = status;
    if (code != CURLE_OK) {
      transfer->_result.connectionError = true;
      const std::string detail(transfer->_errorBuffer.c_str());
      transfer->_result.errorText = detail.empty() ? curl_easy_strerror(code) : detail;
    }
    transfer->_done = true;
    Remove(*transfer);
  }
}

}  // namespace kestrova::platform
