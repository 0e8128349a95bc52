#pragma once
// A single-line text entry. A tap focuses it; text arrives through TypeText / Backspace (a host's
// text input, or a test), and Return or losing focus ends the edit (onEndEdit). Backspace and Return
// keys are read from eng::Input while it is focused.
#include <array>
#include <string>
#include <string_view>

#include "engine/ui/Selectable.h"

namespace eng {

enum class InputContentType {
    Standard,
    Autocorrected,
    IntegerNumber,
    DecimalNumber,
    Alphanumeric,
    Name,
    EmailAddress,
    Password,
    Pin,
    Custom
};
inline constexpr std::array<const char*, 10> kInputContentTypeNames{
    "Standard", "Autocorrected", "IntegerNumber", "DecimalNumber", "Alphanumeric",
    "Name",     "EmailAddress",  "Password",      "Pin",           "Custom"};
template <>
struct FieldCodec<InputContentType> : NamedEnumCodec<InputContentType, kInputContentTypeNames> {};

class InputField : public Selectable, public IPointerClickHandler {
    ENG_TYPE(InputField, Selectable)
public:
    static void Reflect(Reflector<InputField>& r);
    bool ReceivesUpdates() const override { return true; }

    const std::string& text() const { return text_; }
    /// Cut to characterLimit (in characters, not bytes); onValueChanged when it changes.
    void set_text(std::string_view t) { SetText(t, true); }
    void SetTextWithoutNotify(std::string_view t) { SetText(t, false); }
    int characterLimit() const { return characterLimit_; }
    void set_characterLimit(int n);
    InputContentType contentType = InputContentType::Standard;
    bool readOnly = false;
    /// The label that shows the text and the hint shown while it is empty; drawn by the host.
    Ref<Graphic> textComponent, placeholder;

    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    /// Ends the edit (onEndEdit) when focused.
    void DeactivateInputField();

    /// Inserts text at the end as if typed: characters the content type refuses are dropped.
    void TypeText(std::string_view utf8);
    void Backspace();

    void OnPointerClick(PointerEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void Update() override;
    void OnDisable() override;

private:
    void SetText(std::string_view t, bool notify);
    bool Accepts(char32_t c, const std::u32string& before) const;

    std::string text_;
    int characterLimit_ = 0;
    bool focused_ = false;
};

}  // namespace eng
