// Ticket and preference keys of the Print Type pane and the tags of its interface file.
#pragma once

namespace qz::account {

// Pastes a string literal after the common prefix at compile time, so it takes a literal and not a
// variable. It is undefined again after the last key, which keeps the macro out of the files that
// include this header.
#define QZ_PT_TICKET_KEY(name) "com.tamsolin.qd.jt.printsettings.pdf.jp." name
// The keys come in pairs. The pane writes a value under its TicketKey name into the print ticket,
// and stores it between sessions under its Reference name. A stored value is found again only
// under the same string, so changing a Reference loses what users have saved.
inline constexpr const char *kPrintTypeTicketKey = QZ_PT_TICKET_KEY("PrintTypeTicketKey");
// Has no Reference partner: the pane fills it from its product type each time it writes the
// ticket.
inline constexpr const char *kPrintTypeProductTypeTicketKey =
    QZ_PT_TICKET_KEY("PrintTypeProductTypeTicketKey");
// Written as decimal text. Only 1 and 2 are accepted when the stored type is read back.
inline constexpr const char *kDocumentNameTypeTicketKey =
    QZ_PT_TICKET_KEY("DocumentNameTypeTicketKey");
inline constexpr const char *kDocumentNameTicketKey = QZ_PT_TICKET_KEY("DocumentNameTicketKey");
inline constexpr const char *kPrintTypeUserNameTicketKey =
    QZ_PT_TICKET_KEY("PrintTypeUserNameTicketKey");
inline constexpr const char *kPrintTypeReference = QZ_PT_TICKET_KEY("PrintTypeReference");
inline constexpr const char *kDocumentNameTypeReference =
    QZ_PT_TICKET_KEY("DocumentNameTypeReference");
inline constexpr const char *kDocumentNameReference = QZ_PT_TICKET_KEY("DocumentNameReference");
inline constexpr const char *kPrintTypeUserNameReference =
    QZ_PT_TICKET_KEY("PrintTypeUserNameReference");
// Keys of the sheets' own fields.
inline constexpr const char *kPrintTypePasswordTicketKey =
    QZ_PT_TICKET_KEY("PrintTypePasswordTicketKey");
inline constexpr const char *kPrintTypePasswordReference =
    QZ_PT_TICKET_KEY("PrintTypePasswordReference");
inline constexpr const char *kPrintTypeMBNTicketKey = QZ_PT_TICKET_KEY("PrintTypeMBNTicketKey");
inline constexpr const char *kPrintTypeMBNReference = QZ_PT_TICKET_KEY("PrintTypeMBNReference");
inline constexpr const char *kPrintTypeMBNPasswordTicketKey =
    QZ_PT_TICKET_KEY("PrintTypeMBNPasswordTicketKey");
inline constexpr const char *kPrintTypeMBNPasswordReference =
    QZ_PT_TICKET_KEY("PrintTypeMBNPasswordReference");
inline constexpr const char *kDelayPrintTicketKey = QZ_PT_TICKET_KEY("DelayPrintTicketKey");
inline constexpr const char *kDelayPrintReference = QZ_PT_TICKET_KEY("DelayPrintReference");
#undef QZ_PT_TICKET_KEY

// PPD keywords the pane reads.
inline constexpr const char *kMailBoxSettingsKey = "QZXMailBoxSettings";
// The attribute's value is used as a file path, and the pane tests whether that file opens.
inline constexpr const char *kCDFSettingKey = "QZXCDFSetting";
inline constexpr const char *kSecurePrintDefaultKey = "QZPTSecurePrintDefault";
inline constexpr const char *kHardDiskKey = "QZHardDisk";
inline constexpr const char *kRAMDiskKey = "QZRAMDisk";
// Read when the pane is not running for the OPS PDF driver; kPasswdLimitKey takes its place when
// it is. The pane itself only asks whether the option exists.
inline constexpr const char *kMinDigitPasscodeKey = "QZMinDigitPasscode";
inline constexpr const char *kPasswdLimitKey = "QZPTPasswdLimit";

// Tags of the pane's interface file; sheets use tags of their own (unique within the pane).
inline constexpr int kPrintTypeViewTag = 100;
// The pane looks its widgets up by these numbers, so they must agree with the interface file.
inline constexpr int kPrintTypeListTag = 101;
inline constexpr int kPrintTypeListTitleTag = 102;
inline constexpr int kPrintTypeSetupTag = 103;
inline constexpr int kPrintTypeRestoreTag = 104;
inline constexpr int kPrintTypeVersionTag = 105;
inline constexpr int kPrintTypeHelpTag = 109;

// Tags of the sheets and windows (the pane's interface file holds them as dialogs).
inline constexpr int kSampleHelpTag = 1010, kSampleUserNameTag = 1012, kSampleDocListTag = 1014,
                     kSampleDocNameTag = 1015, kSampleOKTag = 1017, kSampleCancelTag = 1018,
                     kSampleRestoreTag = 1019, kSampleUserNameLabelTag = 2012,
                     kSampleDocListLabelTag = 2014, kSampleDocNameLabelTag = 2015;
// Each sheet has its own block of ten, and the last digit keeps its role across sheets: 0 help, 4
// document list, 5 document name, 7 OK, 8 Cancel, 9 Restore. A label has its field's tag plus
// 1000, so the passcode 1026 has the label 2026. Keep to the pattern when adding a field.
inline constexpr int kSecureHelpTag = 1020, kSecureUserNameTag = 1022, kSecureDocListTag = 1024,
                     kSecureDocNameTag = 1025, kSecurePasscodeTag = 1026, kSecureOKTag = 1027,
                     kSecureCancelTag = 1028, kSecureRestoreTag = 1029,
                     kSecureUserNameLabelTag = 2022, kSecureDocListLabelTag = 2024,
                     kSecureDocNameLabelTag = 2025, kSecurePasscodeLabelTag = 2026;
inline constexpr int kDelayedHelpTag = 1030, kDelayedTimeTag = 1033, kDelayedDocListTag = 1034,
                     kDelayedDocNameTag = 1035, kDelayedOKTag = 1037, kDelayedCancelTag = 1038,
                     kDelayedRestoreTag = 1039, kDelayedTimeLabelTag = 2033,
                     kDelayedDocListLabelTag = 2034, kDelayedDocNameLabelTag = 2035;
inline constexpr int kMailBoxHelpTag = 1040, kMailBoxNumberTag = 1041, kMailBoxPasswordTag = 1042,
                     kMailBoxDocListTag = 1044, kMailBoxDocNameTag = 1045, kMailBoxOKTag = 1047,
                     kMailBoxCancelTag = 1048, kMailBoxRestoreTag = 1049,
                     kMailBoxNumberLabelTag = 2041, kMailBoxPasswordLabelTag = 2042,
                     kMailBoxDocListLabelTag = 2044, kMailBoxDocNameLabelTag = 2045;
inline constexpr int kNoticeOKTag = 201, kNoticeCancelTag = 202, kNoticeMessageTag = 203;
inline constexpr int kMessageTextTag = 301, kMessageOKTag = 302;

// Print type values (1-based positions in the list).
inline constexpr int kJobTypeNone = 1;
// The values follow the order of the pane's list entries. The short list holds the first three
// entries of the full one, so 1 to 3 mean the same in both.
inline constexpr int kJobTypeSecure = 2;
inline constexpr int kJobTypeSample = 3;
inline constexpr int kJobTypeTime = 4;
inline constexpr int kJobTypeMBN = 5;

// JobStatus values.
inline constexpr int kJobStatusPrint = 2001;
// The pane starts in this state. A print command switches to kJobStatusPrint first and goes ahead
// only if the status is still that after the passcode check.
inline constexpr int kJobStatusHold = 2002;

inline constexpr const char *kHelpViewerTitleKey = "Help Viewer Title for Job Accounting";

} // namespace qz::account
