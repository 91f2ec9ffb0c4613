#pragma once
// The members of a node record and of its raw settings that outbounds read,
// found in one pass over each map: looking every key up on its own costs more
// than the outbound itself across a large subscription. A null member counts
// as not given, as parsers store parameters a link lacks as null.
#include <nlohmann/json.hpp>

namespace app {

struct NodeFields {
  const nlohmann::json* address = nullptr;
  const nlohmann::json* alterId = nullptr;
  const nlohmann::json* aid = nullptr;
  const nlohmann::json* allowInsecure = nullptr;
  const nlohmann::json* auth = nullptr;
  const nlohmann::json* cipher = nullptr;
  const nlohmann::json* flow = nullptr;
  const nlohmann::json* fp = nullptr;
  const nlohmann::json* host = nullptr;
  const nlohmann::json* id = nullptr;
  const nlohmann::json* insecure = nullptr;
  const nlohmann::json* method = nullptr;
  const nlohmann::json* net = nullptr;
  const nlohmann::json* network = nullptr;
  const nlohmann::json* obfs = nullptr;
  const nlohmann::json* obfsPassword = nullptr;        // "obfs_password"
  const nlohmann::json* obfsPasswordDashed = nullptr;  // "obfs-password"
  const nlohmann::json* password = nullptr;
  const nlohmann::json* path = nullptr;
  const nlohmann::json* pbk = nullptr;
  const nlohmann::json* plugin = nullptr;
  const nlohmann::json* pluginOpts = nullptr;
  const nlohmann::json* port = nullptr;
  const nlohmann::json* protocol = nullptr;
  const nlohmann::json* rawConfig = nullptr;
  const nlohmann::json* scy = nullptr;
  const nlohmann::json* security = nullptr;
  const nlohmann::json* securityType = nullptr;
  const nlohmann::json* serviceName = nullptr;
  const nlohmann::json* sid = nullptr;
  const nlohmann::json* skipCertVerify = nullptr;
  const nlohmann::json* sni = nullptr;
  const nlohmann::json* tls = nullptr;
  const nlohmann::json* type = nullptr;
  const nlohmann::json* uuid = nullptr;
};

// The members of `map` that NodeFields names; none when it is not an object.
NodeFields nodeFieldsOf(const nlohmann::json& map);

}  // namespace app
