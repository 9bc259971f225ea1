// Description records of the controls: the static tables a pane keeps for each control (ini
// data, constraint info, access info, filter data, run-time position data) and the control
// lists they hold. Controls only point at these records; a record is never owned by a control.
//
// A control list names controls by the tag of their UI control. A value-indexed array has one
// entry per value of its owner (pop-up lists: value - 1; check boxes and radio buttons: 0 off,
// 1 on); an empty entry means "no list". Entries past the end of an array count as empty.
#pragma once

#include <cstdint>
#include <span>

namespace qz::controlkit {

// Identifier of a control: the tag of its UI control.
using ControlID = std::int32_t;
// The controls one entry names, in order.
using ControlList = std::span<const ControlID>;
// One control list (or none) per value of the owner.
using ValueIndexedLists = std::span<const ControlList>;

// Four-letter codes as 32-bit numbers ('abcd').
constexpr std::uint32_t FourCharCode(const char (&code)[5]) {
    return (std::uint32_t(std::uint8_t(code[0])) << 24) |
           (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

// Value types of the access info record.
inline constexpr std::uint32_t kValueTypeNumber = 0;
inline constexpr std::uint32_t kValueTypeText = FourCharCode("cfst");
inline constexpr std::uint32_t kValueTypePassword = FourCharCode("pwcf");
inline constexpr std::uint32_t kValueTypeDate = FourCharCode("date");

// Where a control's value goes: the ticket key in the job's print settings and the key under
// which it is remembered between jobs. A null key means "none".
struct AccessInfo {
    std::uint32_t valueType = kValueTypeNumber;
    std::uint32_t secondType = kValueTypeNumber; // equal to valueType; not consulted
    const char *ticketKey = nullptr;
    const char *preferenceKey = nullptr;
};

// The controls that follow the owner's value.
struct ConstraintInfo {
    ValueIndexedLists disableLists; // disabled while the owner holds the value
    ValueIndexedLists hideLists;    // hidden while the owner holds the value
    ValueIndexedLists updateLists;  // told to Update when the owner's value changes
    ValueIndexedLists selfUpdateLists;
};

// One row of an installable-option table: when the PPD's marked choice of the installable
// option begins with `choice`, the listed controls are disabled.
struct InstallableOptionRow {
    const char *choice = nullptr;
    ControlList disable;
};

// Constraint record of an InstallableControl: its installable-option table.
struct InstallableConstraintInfo {
    std::span<const InstallableOptionRow> rows;
};

// Ini data of a pop-up list: 1-based default item, initial value (-1 = none), item title keys.
struct PopupIniData {
    std::int32_t reserved = 0;
    std::uint32_t defaultValue = 1;
    std::int32_t initialValue = -1;
    std::span<const char *const> itemTitleKeys;
};

// Ini data of a check box: default 0 or 1, initial value (-1 = none), title key or none.
struct CheckBoxIniData {
    std::int32_t reserved = 0;
    std::uint32_t defaultValue = 0;
    std::int32_t initialValue = -1;
    const char *titleKey = nullptr;
};

// Ini data of a radio button; the summary title key names the button in summaries.
struct RadioIniData {
    std::int32_t reserved = 0;
    std::uint32_t defaultValue = 0;
    std::int32_t initialValue = -1;
    const char *titleKey = nullptr;
    const char *summaryTitleKey = nullptr;
};

// Ini data of a text field; lengths in device length units (ASCII 1, anything else 2).
// Texts are at most 255 bytes of UTF-8; null means empty.
struct TextIniData {
    const char *initialText = nullptr;
    const char *defaultText = nullptr;
    std::uint32_t minLength = 0;
    std::uint32_t maxLength = 255;
};

// Ini data of a stepper.
struct StepperIniData {
    std::int32_t reserved = 0;
    std::int32_t defaultValue = 0;
    std::int32_t initialValue = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t reserved2 = 1;
};

// Character ranges a text field accepts: `count` (0 to 20) inclusive (low, high) pairs.
struct InputFilterData {
    std::int32_t count = 0;
    std::int32_t ranges[20][2] = {};
};

// Filter data of a text field: byte ranges, UTF-16 unit ranges and the message key shown when
// typed text is refused.
struct TextEditFilterData {
    InputFilterData byteRanges;
    InputFilterData charRanges;
    const char *messageKey = nullptr;
};

// Placement of a control created at run time: x offset, row gap, base y, row count.
struct ControlPositionData {
    std::int32_t value[4] = {};
};

} // namespace qz::controlkit
