#include "app/services/api_discovery.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

#include "app/config/config.h"
#include "app/config/implementation_settings.h"
#include "app/models/json_read.h"
#include "app/models/text_trim.h"
#include "app/runtime/first_success.h"
#include "app/runtime/when_all.h"
#include "app/services/crypto_helper.h"
#include "app/services/log/app_logger.h"

namespace app {
namespace {

using Candidates = std::vector<std::string>;

constexpr std::chrono::seconds kDiscoveryTimeout{5};
constexpr std::chrono::seconds kDiscoveryTotalTimeout{15};

// Keeps the settings together with the address they came from, so activation cannot mix two
// panels.
struct ProbeResult {
  nlohmann::json settings;
  std::string url;
};

// The entries of a comma-separated setting, trimmed, empty ones skipped.
std::vector<std::string> listSetting(std::string_view text) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  // A missing comma counts as one at the end of the text, which puts `start` past the size and
  // ends the loop. "a, ,b" has commas at 1 and 3: it gives "a", drops the blank, gives "b", and
  // stops with start at 6.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view entry = trimmed(text.substr(start, comma - start));
    if (!entry.empty()) entries.emplace_back(entry);
    start = comma + 1;
  }
  return entries;
}

HttpClientOptions discoveryOptions(const PanelSettings& panel) {
  HttpClientOptions options;
  options.connectTimeout = kDiscoveryTimeout;
  options.receiveTimeout = kDiscoveryTimeout;
  options.totalTimeout = kDiscoveryTotalTimeout;
  options.headers = {{"User-Agent", buildUserAgent()}};
  options.sameOriginRedirectsOnly = true;
  options.responseType = panel.encryptionActive() ? ResponseType::text : ResponseType::json;
  return options;
}

// Resolvers are always verified: whoever could answer in their place would
// choose the panel the sign-in token goes to.
HttpClient resolverClient(const PanelSettings& panel) {
  return HttpClient(discoveryOptions(panel));
}

// Candidate lists and probes: panels published by address are trusted on
// first use, as the panel client does.
HttpClient candidateClient(const PanelSettings& panel) {
  HttpClientOptions options = discoveryOptions(panel);
  options.tlsPolicy = TlsPolicy::pinIpLiteralOnFirstUse;
  options.pins = CertificatePins::inSupportDirectory();
  return HttpClient(std::move(options));
}

bool isWebAddress(const std::string& url) {
  return url.starts_with("https://") || url.starts_with("http://");
}

// The addresses a published text names. With a secret, only a text that
// decrypts with it counts (nobody else can write one); without, it is read
// as it stands.
Candidates publishedCandidates(std::string_view text, const std::string& secret) {
  if (secret.empty()) return _parseUrlList(text);
  std::string plain;
  try {
    plain = CryptoHelper::decrypt(text, secret);
  } catch (const std::exception&) {
    appLogger.warning("[API] ignoring a candidate text that is not encrypted with the build's secret");
    return {};
  }
  // The cipher has no integrity check: a forged text that happens to decrypt
  // yields noise, which must not pass for addresses.
  Candidates urls = _parseUrlList(plain);
  std::erase_if(urls, [](const std::string& url) { return !isWebAddress(url); });
  return urls;
}

// The addresses in one DNS answer's TXT data.
Candidates txtRecordCandidates(std::string_view data, const std::string& secret) {
  std::string_view record = trimmed(data);
  while (record.size() >= 2 && record.front() == '"' && record.back() == '"') {
    record = record.substr(1, record.size() - 2);
  }
  return publishedCandidates(trimmed(record), secret);
}

// One resolver's TXT answer for `name`; empty when it has none to give.
Task<Candidates> askResolver(HttpClient client, std::string resolver, std::string name,
                             std::string secret) {
  HttpRequest request{.method = "GET", .url = resolver, .query = {{"name", name}, {"type", "TXT"}}};
  request.setHeader("Accept", "application/dns-json");
  auto asking = client.send(std::move(request));
  const HttpResponse response = co_await asking;
  Candidates found;
  // A refusal counts as an empty answer, while a failed request throws; _fetchTxtCandidates() goes
  // on to the next resolver in both cases.
  if (response.status != 200) co_return found;
  const nlohmann::json body =
      response.json ? *response.json : nlohmann::json::parse(response.text, nullptr, false);
  const nlohmann::json* answers = memberOf(body, "Answer");
  if (answers == nullptr || !answers->is_array()) co_return found;
  for (const nlohmann::json& answer : *answers) {
    const nlohmann::json* data = memberOf(answer, "data");
    // An unusable entry is skipped without losing the others.
    if (data == nullptr || !data->is_string()) continue;
    for (std::string& url : txtRecordCandidates(data->get_ref<const std::string&>(), secret)) {
      found.push_back(std::move(url));
    }
  }
  co_return found;
}

// The parameters are values because the coroutine keeps them in its frame across each wait, where
// a reference could outlive its source.
Task<Candidates> _fetchTxtCandidates(HttpClient client, std::string name,
                                     std::vector<std::string> resolvers, std::string secret) {
  appLogger.info("[API] DNS TXT query: " + name);
  // Resolvers are asked one after another, and the first to give at least one address ends the
  // query. If the first fails and the second gives nothing, the third is still asked.
  for (const std::string& resolver : resolvers) {
    try {
      auto asking = askResolver(client, resolver, name, secret);
      Candidates found = co_await asking;
      if (!found.empty()) {
        appLogger.info("[API] DNS TXT candidates: " + std::to_string(found.size()));
        co_return found;
      }
    } catch (const std::exception& error) {
      appLogger.debug("[API] DoH query failed (" + resolver + "): " + error.what());
    }
  }
  co_return Candidates{};
}

Task<Candidates> _fetchCandidates(HttpClient client, std::string url, std::string secret) {
  appLogger.info("[API] fetching candidate list: " + url);
  try {
    auto fetching = client.get(url);
    const HttpResponse response = co_await fetching;
    if (response.status != 200) co_return Candidates{};
    // A file served as JSON arrives decoded; the list parser wants its text.
    const std::string text(trimmed(response.text));
    appLogger.debug("[API] OSS raw response: " + text);
    Candidates found = publishedCandidates(text, secret);
    appLogger.info("[API] candidates: " + std::to_string(found.size()));
    co_return found;
  } catch (const std::exception& error) {
    appLogger.error(std::string("[API] fetch candidate list failed: ") + error.what());
  }
  co_return Candidates{};
}

// The panel's public settings at `base`; throws when it has none to give.
Task<ProbeResult> _probeApi(HttpClient client, std::string base, PanelSettings panel) {
  // No slash is added after the prefix, so _apiPrefix() must supply its own when it is not empty.
  const std::string url = base + "/" + _apiPrefix(panel.apiPrefix) + "guest/comm/config";
  appLogger.info("[API] probing: " + url);
  // Stays empty on a bad status, a failed request or unreadable text, and the check after the try
  // block turns all of these into one exception.
  std::optional<nlohmann::json> body;
  try {
    auto probing = client.get(url);
    const HttpResponse response = co_await probing;
    if (response.status == 200) {
      if (response.json) {
        body = *response.json;
      } else {
        const std::string text = panel.encryptionActive() ? CryptoHelper::decryptOrPassthrough(
                                                                response.text, panel.apiSecret)
                                                          : response.text;
        // This parse throws on malformed text, unlike the one in askResolver(), so the reason
        // reaches the log.
        body = nlohmann::json::parse(text);
      }
    }
  } catch (const std::exception& error) {
    appLogger.error("[API] probe failed (" + base + "): " + error.what());
  }
  if (!body || !body->is_object()) throw std::runtime_error("no public settings at " + base);
  const nlohmann::json* data = memberOf(*body, "data");
  // Settings may be wrapped: {"data": {"a": 1}} yields {"a": 1}, while {"a": 1} without an object
  // under "data" is used whole.
  co_return ProbeResult{data != nullptr && data->is_object() ? *data : *body, base};
}

// The first candidate to answer, whatever its place in the list.
Task<std::optional<ProbeResult>> _probeFirstAvailable(HttpClient client, Candidates candidates,
                                                      PanelSettings panel) {
  if (candidates.empty()) co_return std::nullopt;
  std::vector<Task<ProbeResult>> probes;
  for (const std::string& candidate : candidates)
    probes.push_back(_probeApi(client, candidate, panel));
  try {
    auto race = firstSuccess(std::move(probes));
    co_return co_await race;
  } catch (const std::exception&) {
    // A race without a winner becomes an empty result; the probes have already logged their own
    // errors.
    co_return std::nullopt;
  }
}

std::string _activate(PanelSession& session, const std::string& url, const nlohmann::json& data,
                      const PanelSettings& panel) {
  updateRemoteConfig(data);
  session._setupApiClient(url, panel);
  appLogger.info("[API] activated: " + url);
  return url;
}

}  // namespace

DiscoverySettings DiscoverySettings::fromConfig() {
  // Absent settings become empty strings, which later yield no entries instead of an error.
  return DiscoverySettings{
      .dnsApiList = config("dns_api_list").value_or(""),
      .ossApiList = config("oss_api_list").value_or(""),
      .fallbackApi = config("fallback_api").value_or(""),
      .resolvers = implementationSettings().dohResolvers,
      .panel = PanelSettings::fromConfig(),
  };
}

std::string normalizeUrl(std::string_view text) {
  // Text made only of slashes shrinks to nothing, which the callers treat as no address.
  std::string_view url = trimmed(text);
  while (url.ends_with('/')) url.remove_suffix(1);
  return std::string(url);
}

std::vector<std::string> _parseUrlList(std::string_view text) {
  const std::string_view list = trimmed(text);
  std::vector<std::string> urls;
  const auto add = [&urls](std::string_view entry) {
    std::string url = normalizeUrl(entry);
    if (!url.empty()) urls.push_back(std::move(url));
  };
  if (list.empty()) return urls;
  // Text that is not JSON gives a discarded value here instead of an exception, and falls through
  // to the splitting below. An array is final even when it holds no texts: [1, 2] gives an empty
  // list.
  const nlohmann::json decoded = nlohmann::json::parse(list, nullptr, false);
  if (decoded.is_array()) {
    for (const nlohmann::json& element : decoded) {
      if (element.is_string()) add(element.get_ref<const std::string&>());
    }
    return urls;
  }
  // A run of separators counts as one, so a comma followed by a line break does not produce an
  // extra piece.
  static const std::regex separators("[,\r\n]+");
  // The pieces point into this string, so it must outlive the loop.
  const std::string whole(list);
  // The -1 asks for the text between the matches, not the separators themselves.
  for (std::sregex_token_iterator piece(whole.begin(), whole.end(), separators, -1), end;
       piece != end; ++piece) {
    add(std::string_view(&*piece->first, static_cast<std::size_t>(piece->length())));
  }
  return urls;
}

Task<std::optional<std::string>> initApi(PanelSession& session, DiscoverySettings settings) {
  const std::string& secret = settings.panel.apiSecret;
  HttpClient resolvers = resolverClient(settings.panel);
  HttpClient client = candidateClient(settings.panel);

  std::vector<Task<Candidates>> sources;
  for (std::string& name : listSetting(settings.dnsApiList)) {
    sources.push_back(_fetchTxtCandidates(resolvers, std::move(name), settings.resolvers, secret));
  }
  for (std::string& url : listSetting(settings.ossApiList)) {
    sources.push_back(_fetchCandidates(client, std::move(url), secret));
  }
  auto gathering = whenAll(std::move(sources));
  const std::vector<Candidates> lists = co_await gathering;

  Candidates candidates;
  const auto addUnlessKnown = [&candidates](const std::string& url) {
    if (std::find(candidates.begin(), candidates.end(), url) == candidates.end()) {
      candidates.push_back(url);
    }
  };
  for (const Candidates& list : lists) std::for_each(list.begin(), list.end(), addUnlessKnown);
  if (const std::string fallback = normalizeUrl(settings.fallbackApi); !fallback.empty()) {
    addUnlessKnown(fallback);
  }
  if (candidates.empty()) co_return std::nullopt;

  appLogger.info("[API] candidates count: " + std::to_string(candidates.size()));
  auto probing = _probeFirstAvailable(client, candidates, settings.panel);
  const std::optional<ProbeResult> winner = co_await probing;
  if (!winner) {
    appLogger.info("[API] all candidates unavailable");
    co_return std::nullopt;
  }
  co_return _activate(session, winner->url, winner->settings, settings.panel);
}

}  // namespace app
