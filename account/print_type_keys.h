// Ticket and preference keys of the Print Type pane and the tags of its interface file.
#pragma once

namespace qz::account {

#define QZ_PT_TICKET_KEY(name) "com.tamsolin.qd.jt.printsettings.pdf.jp." name
inline constexpr const char *kPrintTypeTicketKey = QZ_PT_TICKET_KEY("PrintTypeTicketKey");
inline constexpr const char *kPrintTypeProductTypeTicketKey =
    QZ_PT_TICKET_KEY("PrintTypeProductTypeTicketKey");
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
#undef QZ_PT_TICKET_KEY

// PPD keywords the pane reads.
inline constexpr const char *kMailBoxSettingsKey = "QZXMailBoxSettings";
inline constexpr const char *kCDFSettingKey = "QZXCDFSetting";
inline constexpr const char *kSecurePrintDefaultKey = "QZPTSecurePrintDefault";
inline constexpr const char *kHardDiskKey = "QZHardDisk";
inline constexpr const char *kRAMDiskKey = "QZRAMDisk";
inline constexpr const char *kMinDigitPasscodeKey = "QZMinDigitPasscode";
inline constexpr const char *kPasswdLimitKey = "QZPTPasswdLimit";

// Tags of the pane's interface file; sheets use tags of their own (unique within the pane).
inline constexpr int kPrintTypeViewTag = 100;
inline constexpr int kPrintTypeListTag = 101;
inline constexpr int kPrintTypeListTitleTag = 102;
inline constexpr int kPrintTypeSetupTag = 103;
inline constexpr int kPrintTypeRestoreTag = 104;
inline constexpr int kPrintTypeVersionTag = 105;
inline constexpr int kPrintTypeHelpTag = 109;

// Print type values (1-based positions in the list).
inline constexpr int kJobTypeNone = 1;
inline constexpr int kJobTypeSecure = 2;
inline constexpr int kJobTypeSample = 3;
inline constexpr int kJobTypeTime = 4;
inline constexpr int kJobTypeMBN = 5;

// JobStatus values.
inline constexpr int kJobStatusPrint = 2001;
inline constexpr int kJobStatusHold = 2002;

inline constexpr const char *kHelpViewerTitleKey = "Help Viewer Title for Job Accounting";

} // namespace qz::account
