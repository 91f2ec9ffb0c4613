#pragma once
// The sing-box configuration: one outbound per node record under a tag that
// the core, the Clash API and the home screen share, the selector and
// automatic groups, the region groups, the user's chain proxies and routing
// rules, DNS, inbounds and the control API.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/config/implementation_settings.h"
#include "app/platform/utf8_regex.h"
#include "app/runtime/task.h"
#include "app/services/singbox/json_text_writer.h"
#include "app/services/singbox/node_record.h"

namespace app {

// Outbound names the document always uses.
inline constexpr std::string_view kSelectorTag = "节点选择";
inline constexpr std::string_view kAutoGroupTag = "自动选择（推荐）";
inline constexpr std::string_view kDirectTag = "direct";
inline constexpr std::string_view kBlockTag = "block";

// A region group: its outbound tag and the pattern its members' tags match
// (case-insensitively, anywhere in the tag).
struct RegionGroupPattern {
  std::string name;
  std::string pattern;
  Utf8Regex regex;

  bool matches(std::string_view tag) const { return regex.search(tag); }
};

struct SingboxConfigInputs {
  const NodeList& nodes;  // in subscription order
  bool allowLan = false;  // the mixed inbound listens on every interface
  nlohmann::json chainProxies = nlohmann::json::array();  // enabled ones, stored JSON form
  int clashApiPort = 0;
  nlohmann::json customRules = nlohmann::json::array();  // enabled ones, stored JSON form
  bool enableTun = false;
  int mixedPort = 0;
  std::string dataDir;  // the support directory
  bool showRegionGroups = true;
  // Required by the Clash API when not empty; the core service makes a new
  // one for every start, so no other local program can steer the core.
  std::string clashApiSecret;
};

// Chain proxy outbounds and their tags, in input order.
struct ChainProxyOutbounds {
  std::vector<nlohmann::ordered_json> outbounds;
  std::vector<std::string> tags;
};

class SingboxConfigBuilder {
 public:
  // The node's trimmed name; for a nameless node PROTOCOL-address-index.
  // Several nodes may share it: nodeTags makes the tags of a list unique.
  static std::string nodeTag(const NodeRecord& node, std::size_t index);
  // The tag of every node of the list, each unique: a tag already taken by
  // an earlier node or by one of the document's fixed outbounds gets " 2",
  // " 3", … (the first free number that no node carries as its own tag).
  static std::vector<std::string> nodeTags(const NodeList& nodes);

  // The node's outbound; nothing for a protocol the core is not given.
  static std::optional<nlohmann::ordered_json> _buildOutboundFromNode(const NodeRecord& node,
                                                                      const std::string& tag);
  // The same outbound written as text; false (and nothing written) for a
  // protocol the core is not given.
  static bool writeOutboundFromNode(JsonTextWriter& out, const NodeRecord& node,
                                    const std::string& tag);
  // The V2Ray-style transport of a record's settings; nothing for plain TCP
  // and for transports the configuration does not carry.
  static std::optional<nlohmann::ordered_json> _buildTransportFromRaw(const NodeRecord& raw);

  // The five region groups in their fixed order.
  static const std::vector<RegionGroupPattern>& regionGroupPatterns();

  static nlohmann::ordered_json _ruleSetEntry(std::string_view tag, std::string_view fileName,
                                              std::string_view dataDir);
  // The enabled rules of known kinds with at least one entry, in order.
  static std::vector<nlohmann::ordered_json> _buildCustomRouteRules(
      const nlohmann::json& customRules);
  // The usable chain proxies: complete, named uniquely apart from
  // `takenTags` and the fixed outbounds; a detour that is not among
  // `takenTags` becomes the automatic group.
  static ChainProxyOutbounds _buildChainProxyOutbounds(
      const nlohmann::json& chainProxies, const std::unordered_set<std::string_view>& takenTags);

  static nlohmann::ordered_json _buildSingboxConfigForNodes(
      const SingboxConfigInputs& inputs,
      const ImplementationSettings& settings = implementationSettings());
  // The document as the core reads it: indented by two, UTF-8 kept as is.
  static std::string buildConfigForNodes(
      const SingboxConfigInputs& inputs,
      const ImplementationSettings& settings = implementationSettings());
  // The same document, written a slice of nodes at a time with a turn of the
  // main loop between slices, so a large subscription never holds the window
  // still. `inputs.nodes` must be `*nodes`, which the task keeps alive.
  static Task<std::string> buildConfigForNodesInSteps(
      SharedNodeList nodes, SingboxConfigInputs inputs,
      ImplementationSettings settings = implementationSettings());
};

// The document in steps: each step does a bounded share of the work.
class SingboxConfigDocument {
 public:
  // Nodes per step: with a few microseconds a node, a step stays well
  // within one frame.
  static constexpr std::size_t kNodesPerStep = 2000;

  SingboxConfigDocument(const SingboxConfigInputs& inputs, const ImplementationSettings& settings);
  // Does the next share of about `nodes` nodes; true once the document is
  // complete.
  bool step(std::size_t nodes = kNodesPerStep);
  // The finished document.
  std::string take() { return std::move(text_); }

 private:
  enum class Phase { tags, regions, groups, nodes, tail, done };

  void collectTags();
  void matchRegions(std::size_t count);
  void writeGroups();
  void writeNodes(std::size_t count);
  void writeTail();

  SingboxConfigInputs inputs_;
  const ImplementationSettings& settings_;
  Phase phase_ = Phase::tags;
  std::size_t next_ = 0;
  std::vector<std::string> allTags_;
  std::vector<std::size_t> kept_;  // the nodes the core is given, in order
  std::vector<std::string> tags_;  // their tags
  std::vector<std::vector<std::string>> regionMembers_;
  std::string text_;
  JsonTextWriter out_{text_};
};

// Whether this build shows region groups: yes unless "show_region_groups" is
// the text "false".
bool showRegionGroupsFromConfig();

}  // namespace app
