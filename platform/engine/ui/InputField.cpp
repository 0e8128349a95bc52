/*
 * Keeps an entry field's text valid by sending setters, typing and backspacing through SetText,
 * which decodes UTF-8, filters each character, cuts to the limit and encodes again. Listeners are
 * told only when the result differs from the stored text. Focus is a separate flag: a left click
 * or a direct call raises it, and Return, deselection or disabling lowers it through
 * DeactivateInputField, which fires onEndEdit once per edit.
 */
#include "engine/ui/InputField.h"

#include <cstring>

#include "engine/input/Input.h"

namespace eng {

namespace {
/// UTF-8 to code points; broken bytes are skipped.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the number of bytes that follow: 0xE2 matches the 0xE0 pattern, so
        // 2. A stray continuation byte such as 0x85 matches none and gives -1.
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        bool ok = extra >= 0 && i + size_t(extra) < s.size();
        // Keeps only the payload bits of the lead byte: with two extra bytes the mask is 0x0F,
        // with one it is 0x1F.
        char32_t c = extra > 0 ? b & (0x3F >> extra) : b;
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(s[i + size_t(k)]);
            ok = (n & 0xC0) == 0x80;
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok) {
            // Moves on by a single byte, so a valid character right after a broken lead byte is
            // still decoded.
            ++i;
            continue;
        }
        out.push_back(c);
        i += size_t(extra) + 1;
    }
    return out;
}

std::string Encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

void InputField::Reflect(Reflector<InputField>& r) {
    r.Property<std::string>("text", &InputField::text, &InputField::SetTextWithoutNotify)
        .Property<int>("characterLimit", &InputField::characterLimit, &InputField::set_characterLimit)
        .Field("contentType", &InputField::contentType)
        .Field("readOnly", &InputField::readOnly)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Field("onEndEdit", &InputField::onEndEdit);
}

// The text kept so far decides what may follow, so the order of calls matters. For DecimalNumber,
// "-1-2.5.3" becomes "-12.53": the second minus and the second dot are refused.
bool InputField::Accepts(char32_t c, const std::u32string& before) const {
    if (c == '\n' || c == '\r' || c == 0) return false;
    switch (contentType) {
        case InputContentType::IntegerNumber: return IsDigit(c) || (c == '-' && before.empty());
        case InputContentType::DecimalNumber:
            return IsDigit(c) || (c == '-' && before.empty()) ||
                   (c == '.' && before.find(U'.') == std::u32string::npos);
        case InputContentType::Pin: return IsDigit(c);
        case InputContentType::Alphanumeric: return IsDigit(c) || IsAsciiLetter(c);
        case InputContentType::Name:
            return c >= 0x80 || IsAsciiLetter(c) || c == '\'' || (c == ' ' && !before.empty() && before.back() != ' ');
        case InputContentType::EmailAddress:
            // strchr also matches the terminating zero; that cannot happen here because 0 was
            // refused at the top.
            return IsDigit(c) || IsAsciiLetter(c) || (c < 0x80 && std::strchr("!#$%&'*+-/=?^_`{|}~.@", char(c)));
        default: return true;
    }
}

void InputField::SetText(std::string_view t, bool notify) {
    std::u32string in = Decode(t), kept;
    for (char32_t c : in) {
        // A limit of 0 means unlimited. Refused characters are not counted, since the check looks
        // at what was kept.
        if (characterLimit_ > 0 && int(kept.size()) >= characterLimit_) break;
        if (Accepts(c, kept)) kept.push_back(c);
    }
    std::string out = Encode(kept);
    if (out == text_) return;
    text_ = std::move(out);
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::set_characterLimit(int n) {
    characterLimit_ = n < 0 ? 0 : n;
    // Runs the stored text through the filter again, so a lower limit shortens it at once and
    // notifies.
    SetText(std::string(text_), true);
}

void InputField::ActivateInputField() {
    if (!IsActive() || !IsInteractable() || focused_) return;
    focused_ = true;
    Select();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a handler that deselects or deactivates the field does not end
    // the edit a second time.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::TypeText(std::string_view utf8) {
    if (readOnly || !IsActive() || !IsInteractable()) return;
    std::u32string cur = Decode(text_);
    for (char32_t c : Decode(utf8)) {
        if (characterLimit_ > 0 && int(cur.size()) >= characterLimit_) break;
        if (Accepts(c, cur)) cur.push_back(c);
    }
    SetText(Encode(cur), true);
}

void InputField::Backspace() {
    if (readOnly || !IsActive() || !IsInteractable()) return;
    std::u32string cur = Decode(text_);
    if (cur.empty()) return;
    // Removes one code point, so a two-byte letter goes as a whole.
    cur.pop_back();
    SetText(Encode(cur), true);
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button == InputButton::Left) ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
    Selectable::OnDeselect(e);
    DeactivateInputField();
}

void InputField::Update() {
    if (!focused_) return;
    // Backspace comes first: if both keys go down in one frame, onEndEdit carries the shortened
    // text.
    if (Input::GetKeyDown(KeyCode::Backspace)) Backspace();
    if (Input::GetKeyDown(KeyCode::Return)) DeactivateInputField();
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

}  // namespace eng
