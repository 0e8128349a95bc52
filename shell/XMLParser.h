#pragma once
// A small XML reader for the asset table. A node is a map: "_name" the element name, "_text" its
// text, every attribute under its bare name (a string, or true for a bare name before "/>"), and
// every child element name a list of those children in document order. Malformed text gives whatever
// was read; elements nested deeper than MaxDepth end the reading with a logged error.
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace RKGame {

class XMLNode;

class XMLNodeList {
public:
    /// Appends; returns the new count.
    size_t Push(std::shared_ptr<XMLNode> node);
    /// Removes and returns the last node (null when empty).
    std::shared_ptr<XMLNode> Pop();
    size_t Count() const { return nodes_.size(); }
    bool Empty() const { return nodes_.empty(); }
    const std::shared_ptr<XMLNode>& operator[](size_t i) const { return nodes_[i]; }
    auto begin() const { return nodes_.begin(); }
    auto end() const { return nodes_.end(); }

private:
    friend class XMLNode;
    std::vector<std::shared_ptr<XMLNode>> nodes_;
};

class XMLNode {
public:
    using Value = std::variant<std::string, bool, std::shared_ptr<XMLNodeList>, std::shared_ptr<XMLNode>>;

    XMLNode() = default;
    XMLNode(const XMLNode&) = default;
    XMLNode& operator=(const XMLNode&) = default;
    /// Frees a deep tree without recursing once per level.
    ~XMLNode();

    /// The list under `key`, or null.
    std::shared_ptr<XMLNodeList> GetNodeList(const std::string& key) const;
    std::shared_ptr<XMLNode> GetNode(const std::string& key) const;
    /// The string under `key`, or null.
    const std::string* GetValue(const std::string& key) const;
    /// The raw value, or null.
    const Value* GetObject(const std::string& key) const;

    void Set(const std::string& key, Value value) { entries_[key] = std::move(value); }
    bool Has(const std::string& key) const { return entries_.count(key) != 0; }
    /// The list under `key`, made on first use (replacing a non-list value).
    XMLNodeList& ListFor(const std::string& key);

private:
    std::map<std::string, Value, std::less<>> entries_;
};

class XMLParser {
public:
    static constexpr size_t MaxDepth = 64;
    static constexpr char LT = '<', GT = '>', SPACE = ' ', QUOTE = '"', QUOTE2 = '\'', SLASH = '/', QMARK = '?',
                          EQUALS = '=', EXCLAMATION = '!', DASH = '-', SQR = ']';

    /// The root node (no "_name"), whose lists are the top-level elements.
    std::shared_ptr<XMLNode> Parse(std::string_view content);
    static std::string ProcessAttributName(std::string name) { return name; }
};

namespace Utility::Xml {

/// The first node of the list under `key`, or null.
std::shared_ptr<XMLNode> SelectSingleNode(const XMLNode* node, std::string_view key);
/// "" without a node; else the string attribute, or null when absent or not a string.
const std::string* Attribute(const XMLNode* node, std::string_view name);
bool HasAttribute(const XMLNode* node, std::string_view name);
/// The attribute, or `defaultValue` when it is missing or empty.
std::string GetStringAttribute(const XMLNode* node, std::string_view name, std::string_view defaultValue);
int GetIntAttribute(const XMLNode* node, std::string_view name, int defaultValue);
float GetFloatAttribute(const XMLNode* node, std::string_view name, float defaultValue);
std::string ToString(std::span<const unsigned char> bytes);

}  // namespace Utility::Xml

}  // namespace RKGame
