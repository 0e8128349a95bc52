/*
 * Builds a tree of nodes from XML text in one forward pass and reads it back by key. The parser is
 * a state machine over single characters, whose flags choose between instruction, comment, CDATA,
 * text, element name and attributes. The node being filled is current, and parents is the stack of
 * its open ancestors: a start tag pushes one, an end tag or a self-closing one pops one. Child
 * lists, attributes and the keys _name and _text share one map per node. The helpers at the end
 * turn missing nodes and attributes into defaults.
 */
#include "shell/XMLParser.h"

#include "shell/GameLog.h"
#include "shell/UtilityParse.h"

namespace RKGame {

size_t XMLNodeList::Push(std::shared_ptr<XMLNode> node) {
    nodes_.push_back(std::move(node));
    return nodes_.size();
}

std::shared_ptr<XMLNode> XMLNodeList::Pop() {
    if (nodes_.empty()) return nullptr;
    auto last = std::move(nodes_.back());
    nodes_.pop_back();
    return last;
}

// get_if gives null when the key holds another kind of value, so a text under that key looks the
// same as a missing key.
std::shared_ptr<XMLNodeList> XMLNode::GetNodeList(const std::string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    auto* list = std::get_if<std::shared_ptr<XMLNodeList>>(&it->second);
    return list ? *list : nullptr;
}

std::shared_ptr<XMLNode> XMLNode::GetNode(const std::string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    auto* node = std::get_if<std::shared_ptr<XMLNode>>(&it->second);
    return node ? *node : nullptr;
}

// The result points into the node's own entry, so it must not be used after the node is gone or
// the value is replaced.
const std::string* XMLNode::GetValue(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : std::get_if<std::string>(&it->second);
}

const XMLNode::Value* XMLNode::GetObject(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

// Takes the tree apart with a work list instead of recursion, so a deep tree does not use up the
// call stack.
XMLNode::~XMLNode() {
    std::vector<std::shared_ptr<XMLNode>> pending;
    const auto detach = [&pending](XMLNode& node) {
        for (auto& [key, value] : node.entries_) {
            if (auto* child = std::get_if<std::shared_ptr<XMLNode>>(&value)) {
                if (*child) pending.push_back(std::move(*child));
            } else if (auto* list = std::get_if<std::shared_ptr<XMLNodeList>>(&value); list && *list) {
                // A list still held elsewhere keeps its nodes.
                if (list->use_count() == 1)
                    for (auto& n : (*list)->nodes_) pending.push_back(std::move(n));
                list->reset();
            }
        }
    };
    detach(*this);
    while (!pending.empty()) {
        std::shared_ptr<XMLNode> node = std::move(pending.back());
        pending.pop_back();
        // A node that is also held elsewhere has a count above 1 and keeps its children.
        if (node && node.use_count() == 1) detach(*node);
    }  // each node dies here with its children already taken, so its own destructor stays shallow
}

// Siblings of one name share a list in document order. A value of another kind under the key is
// replaced by a new, empty list.
XMLNodeList& XMLNode::ListFor(const std::string& key) {
    auto& v = entries_[key];
    auto* list = std::get_if<std::shared_ptr<XMLNodeList>>(&v);
    if (!list || !*list) {
        v = std::make_shared<XMLNodeList>();
        list = std::get_if<std::shared_ptr<XMLNodeList>>(&v);
    }
    return **list;
}

// The root stands above the document: top-level elements become its children. It is returned even
// for empty text or when reading stops early, so callers get no null.
std::shared_ptr<XMLNode> XMLParser::Parse(std::string_view s) {
    auto root = std::make_shared<XMLNode>();
    root->Set("_text", std::string());
    std::shared_ptr<XMLNode> current = root;
    XMLNodeList parents;

    std::string text, tagName, attrName, attrValue;
    bool inInstruction = false, inComment = false, inCData = false;
    bool inTag = false, collectingName = false;
    bool collectingAttrName = false, collectingAttrValue = false, inQuotes = false;

    const auto at = [&](size_t i) { return i < s.size() ? s[i] : '~'; };
    // The text belongs to the node that is current now, so this has to run before current changes.
    const auto storeText = [&] {
        if (text.empty()) return;
        current->Set("_text", text);
        text.clear();
    };
    const auto closeElement = [&] {
        // An end tag with nothing open keeps the current node.
        if (auto parent = parents.Pop()) current = std::move(parent);
    };
    bool tooDeep = false;
    const auto openElement = [&](const std::string& name) {
        storeText();
        // The stack holds one entry per open element, so the limit is on depth, not on the number
        // of elements. What was read before stays in the tree.
        if (parents.Count() >= MaxDepth) {
            GameLog().Error("XML elements nest deeper than {0} at '{1}'; the rest of the text is not read", MaxDepth,
                            name);
            tooDeep = true;
            return;
        }
        auto node = std::make_shared<XMLNode>();
        node->Set("_name", name);
        node->Set("_text", std::string());
        // Attached on opening rather than on closing, so an element that is never closed still
        // appears in the tree.
        current->ListFor(name).Push(node);
        parents.Push(current);
        current = std::move(node);
    };
    // With no name pending this only resets the attribute state, which lets the tag endings below
    // call it without a check.
    const auto storeAttribute = [&](XMLNode::Value value) {
        if (!attrName.empty()) current->Set(ProcessAttributName(attrName), std::move(value));
        attrName.clear();
        attrValue.clear();
        collectingAttrName = collectingAttrValue = false;
    };

    for (size_t i = 0; i < s.size() && !tooDeep; ++i) {
        const char c = s[i];
        const char next = at(i + 1);

        if (inInstruction) {
            if (c == QMARK && next == GT) {
                inInstruction = false;
                ++i;
            }
            continue;
        }
        if (!inQuotes && c == LT && next == QMARK) {
            inInstruction = true;
            continue;
        }
        if (inComment) {
            // Here c is the second dash of "-->"; the extra step skips the closing bracket.
            if (c == DASH && i > 0 && s[i - 1] == DASH && next == GT) {
                inComment = false;
                ++i;
            }
            continue;
        }
        if (!inQuotes && c == LT && next == EXCLAMATION) {
            if (s.substr(i, 9) == "<![CDATA[" && i + 9 < s.size()) {
                inCData = true;
                // The opening mark has nine characters: eight are skipped here and the ninth by
                // the loop's own step.
                i += 8;
            } else {
                inComment = true;
            }
            continue;
        }
        if (inCData) {
            if (c == SQR && next == SQR && at(i + 2) == GT) {
                inCData = false;
                i += 2;
            } else {
                // Section content joins the surrounding text, so "a<![CDATA[b]]>c" gives "abc".
                text.push_back(c);
            }
            continue;
        }
        if (!inTag) {
            // "< " and "<>" open nothing: they are text.
            if (c == LT && next != SPACE && next != GT && i + 1 < s.size()) {
                inTag = collectingName = true;
                tagName.clear();
            } else {
                text.push_back(c);
            }
            continue;
        }
        if (collectingName) {
            // A slash closes the element only once a name has begun. In "</a>" it comes first, is
            // collected as "/a" and marks an end tag below.
            const bool selfClosing = c == SLASH && next == GT && !tagName.empty() && tagName[0] != SLASH;
            if (c != SPACE && c != GT && !selfClosing) {
                tagName.push_back(c);
                continue;
            }
            collectingName = false;
            if (!tagName.empty() && tagName[0] == SLASH) {
                storeText();
                closeElement();
            } else {
                openElement(tagName);
            }
            tagName.clear();
            // "<b/>" was opened just above and is closed at once, leaving its parent current. A
            // name ended by a space leaves inTag set, so attributes are read next.
            if (selfClosing) {
                closeElement();
                ++i;
                inTag = false;
            } else if (c == GT) {
                inTag = false;
            }
            continue;
        }
        if (!inQuotes && c == SLASH && next == GT) {
            // A name still pending has had no quoted value: "<a b/>" stores true for b, which
            // GetValue does not return because it is not text.
            if (!attrName.empty()) {
                if (attrValue.empty())
                    storeAttribute(true);
                else
                    storeAttribute(attrValue);
            }
            storeAttribute(std::string());  // clears
            closeElement();
            ++i;
            inTag = false;
            continue;
        }
        if (!inQuotes && c == GT) {
            // Before a plain closing bracket a bare name becomes an empty text instead: "<a b>"
            // stores "" for b. After a quoted value the name is already cleared and nothing is
            // stored.
            storeAttribute(attrValue);
            inTag = false;
            continue;
        }
        if (collectingAttrName) {
            if (c == SPACE || c == EQUALS) {
                collectingAttrName = false;
                collectingAttrValue = true;
            } else {
                attrName.push_back(c);
            }
        } else if (collectingAttrValue) {
            if (c == QUOTE || c == QUOTE2) {
                if (!inQuotes) {
                    inQuotes = true;
                } else {
                    inQuotes = false;
                    storeAttribute(attrValue);
                }
            } else if (inQuotes) {
                attrValue.push_back(c);
            } else if (c == SPACE) {
                storeAttribute(attrValue);
            }
        } else if (c != SPACE) {
            collectingAttrName = true;
            // The first character after the spaces belongs to the name, so it is kept here rather
            // than skipped.
            attrName.assign(1, c);
        }
    }
    return root;
}

namespace Utility::Xml {

std::shared_ptr<XMLNode> SelectSingleNode(const XMLNode* node, std::string_view key) {
    if (!node) return nullptr;
    auto list = node->GetNodeList(std::string(key));
    return list && !list->Empty() ? (*list)[0] : nullptr;
}

// A null node gives a pointer to a shared empty text, while a real node without the attribute
// gives null. HasAttribute treats both as absent.
const std::string* Attribute(const XMLNode* node, std::string_view name) {
    static const std::string empty;
    if (!node) return &empty;
    return node->GetValue(std::string(name));
}

bool HasAttribute(const XMLNode* node, std::string_view name) {
    const std::string* v = Attribute(node, name);
    return v && !v->empty();
}

std::string GetStringAttribute(const XMLNode* node, std::string_view name, std::string_view defaultValue) {
    if (!node || name.empty()) return std::string(defaultValue);
    const std::string* v = Attribute(node, name);
    return v && !v->empty() ? *v : std::string(defaultValue);
}

int GetIntAttribute(const XMLNode* node, std::string_view name, int defaultValue) {
    // This also rules out a null result, which is what allows the dereference below.
    if (!HasAttribute(node, name)) return defaultValue;
    return Utility::Parse::parseInt(*Attribute(node, name), defaultValue);
}

float GetFloatAttribute(const XMLNode* node, std::string_view name, float defaultValue) {
    if (!HasAttribute(node, name)) return defaultValue;
    return Utility::Parse::parseFloat(*Attribute(node, name), defaultValue);
}

// Copies the bytes unchanged, with no decoding, so the text does not depend on the span
// afterwards.
std::string ToString(std::span<const unsigned char> bytes) {
    return bytes.empty() ? std::string() : std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace Utility::Xml
}  // namespace RKGame
