// The Features pane: the PPD's finishing and layout options in pages of at most six rows picked
// from a page menu, the covers, layout and advanced pages with their setup buttons and sheets,
// the summary, and the tickets written when the user prints or the dialog saves. The factory
// offers it when the PPD names a product mode and the bundle has the help pages.
#pragma once

#include "features_tables.h"
#include "pf_controls.h"

#include <base_print_panel.h>
#include <constraint_table.h>
#include <pde_interfaces.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qz::features {

// Process-wide: the bundle the factory was first given, and every keyword that got a control.
[[nodiscard]] platform::Bundle *PluginBundle();
[[nodiscard]] const std::vector<std::string> &kvPPDKeywordList();

// Stores the text (empty when it does not fit 255 bytes) under the ticket key; true on success.
bool SetCStringToTicket(platform::PrintSettings *settings, std::string_view text,
                        const char *ticketKey, bool locked);

// Adds the PPD's constraints that name a keyword of kvPPDKeywordList.
void xSetxppd(ppd_file_t *ppd, ConstraintTable *table);

class PrintFeaturesPDE final : public controlkit::BasePrintPanel {
  public:
    static constexpr const char *kPanelKind = "com.tamsolin.qd.pdf15.qz.pde.PrintFeaturesKind";
    static constexpr int kNoWantedOption = -9530;

    PrintFeaturesPDE();
    ~PrintFeaturesPDE() override;

    // The dialog's protocol.
    ui::View *panelView();
    std::string panelName();
    std::string panelKind() { return kPanelKind; }
    std::vector<std::string> supportedPPDOptionKeys();
    bool willShow() override;
    bool shouldHide() override { return true; }
    bool shouldPrint();
    bool saveValuesAndReturnError();
    bool restoreValuesAndReturnError();
    std::optional<platform::PDESummaryInfo> summaryInfo();
    bool shouldShowHelp() { return false; }
    void PPDOptionKeyValueDidChange(std::string_view, std::string_view) {}

    // Building.
    bool SimulationOpenPDE();
    void CreatePanel(ui::View *window);
    int InitializeUserPane(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool GetCurrentProductType(ppd_file_t *ppd);
    int AddUserPaneControl(const platform::Bundle *bundle, ppd_file_t *ppd);
    int AddPPDOptionToUserPane(const std::string &title, ppd_group_t *group,
                               const std::vector<ppd_option_t *> &options,
                               const std::vector<std::string> &supported,
                               const std::vector<std::string> *exclusion, int firstPage,
                               int wantedCount, bool general, ppd_file_t *ppd);
    void CreateCoversSepControl(ppd_file_t *ppd, int page);
    void CreateLayoutControl(ppd_file_t *ppd, int page);
    void CreateAdvancedFeaturesControl(ppd_file_t *ppd, int page);

    int Open() override;
    int SetValueFromUIToControl() override;
    int RunTimeAddNewControl(std::unique_ptr<controlkit::BaseControl> control);

    // Pages: the titles in order, and showing one page's controls.
    [[nodiscard]] const std::vector<std::string> &GetPageTitles() const { return pageTitles_; }
    void ShowPage(int page);

    // Sheets.
    [[nodiscard]] PFSeparatorWnd *getSepWnd() const { return SeparatorWndPtr; }
    [[nodiscard]] PFTabMarginWnd *getTabMarginWnd() const { return TabMarginWndPtr; }
    [[nodiscard]] PFTrimmerWnd *getTrimmerWnd() const { return TrimmerWndPtr; }
    [[nodiscard]] PFTrimmerTopLowerWnd *getTrimmerTopLowerWnd() const {
        return TrimmerTopLowerWndPtr;
    }
    [[nodiscard]] PFBookletMarginWnd *getBookletMarginWnd() const { return BookletMarginWndPtr; }
    [[nodiscard]] PFNumInSequenceWnd *getNumInSeqWnd() const { return NumberInSeqWndPtr; }
    [[nodiscard]] PFOffsetStackingPagesWnd *getOffsetStackingPagesWnd() const {
        return OffsetStackingPagesWndPtr;
    }
    [[nodiscard]] PFOffsetStackingUnitsWnd *getOffsetStackingUnitsWnd() const {
        return OffsetStackingUnitsWndPtr;
    }

    // Values the rows and sheets ask for.
    [[nodiscard]] int getTrimmerListValue() const;
    [[nodiscard]] int getOffsetStackingValue() const;
    [[nodiscard]] bool IsSeparatorOff() const;
    [[nodiscard]] bool IsTabMarginShift() const;
    [[nodiscard]] bool IsTrimmer() const;
    [[nodiscard]] bool IsBookletMarginShift() const;
    [[nodiscard]] bool IsNumberInSequence() const;
    [[nodiscard]] bool IsOffsetStacking() const;
    [[nodiscard]] bool IsTrimmerBoolean() const { return pfTrimmerCheckBoxPtr != nullptr; }

    // Print conditions.
    bool IsJobTypeMailbox();
    bool IsSpecialPage();
    bool IsWatermark();
    [[nodiscard]] bool getPrintTypeMailbox() const { return isPrintTypeSavetoMailbox; }
    [[nodiscard]] bool getSpecialPage() const { return isSpecialPage; }
    [[nodiscard]] bool getWatermark() const { return isWatermark; }
    [[nodiscard]] KeywordTable getSavetoMailboxConstrainArray() const {
        return SavetoMailboxConstrainArray;
    }
    [[nodiscard]] KeywordTable getSavetoMailboxConstrainandRestoreArray() const {
        return SavetoMailboxConstrainandRestoreArray;
    }
    [[nodiscard]] KeywordTable getSpecialPageConstrainandRestoreArray() const {
        return SpecialPageConstrainandRestoreArray;
    }
    [[nodiscard]] KeywordTable getWatermarkConstrainandRestoreArray() const {
        return WatermarkConstrainandRestoreArray;
    }

    [[nodiscard]] ui::GroupBox *GetFeaturesGroupBox() const { return printFeatureGroupBox; }
    [[nodiscard]] controlkit::BaseControl *GetFeaturesSetSTextCtrl() const {
        return FeaturesSetSTextCtrl;
    }
    // The localized text of the key in the product's strings table.
    [[nodiscard]] std::string Localized(std::string_view key) const;
    [[nodiscard]] const std::string &GetLayoutHelpKey() const { return layoutHelpKey_; }

  private:
    bool LoadInterface(const char *logLine);
    [[nodiscard]] double TitleWidth(std::string_view title) const;
    // A title row (PPDStaticTextCtrlExt) for the option; its width.
    controlkit::PPDStaticTextCtrlExt *AddTitle(ppd_option_t *option, int row, int page,
                                               double *width);
    // Places a setup button of the interface file in a row of a page.
    template <class Button>
    Button *AddSetupButton(ui::Button *widget, const char *titleKey, int row, int page,
                           controlkit::ControlID tag);
    void AddSheet(std::unique_ptr<PFSheet> sheet);
    // A sheet from the interface file, added to the pane's sheets; none without the file.
    template <class Sheet, class... Args>
    Sheet *MakeSheet(ui::InterfaceFile *nib, ppd_file_t *ppd, Args &&...args);
    // A check box row of the PPD option on a page, noted as shown.
    PFCheckBoxExt *AddOptionCheckBox(ppd_option_t *option,
                                     const controlkit::ConstraintInfo *constraint,
                                     const controlkit::AccessInfo *access, int row, int page);
    void NoteKeyword(const char *keyword);
    void ApplyStringsTable();
    [[nodiscard]] ppd_file_t *HostPPD() const;

    // Interface objects.
    ui::View *PrintFeaturesView = nullptr;
    ui::Label *FeaturesSetSText = nullptr;
    ui::PopUpButton *printFeatureGroupList = nullptr;
    ui::GroupBox *printFeatureGroupBox = nullptr;
    ui::Label *pfPopupButtonTitle = nullptr;
    ui::Button *pfSeparatorSetupButton = nullptr;
    ui::Button *pfTabMarginSetupButton = nullptr;
    ui::Button *pfTrimmerSetupButton = nullptr;
    ui::Button *pfBookletMarginSetupButton = nullptr;
    ui::Button *pfOffsetStackingSetupButton = nullptr;
    ui::Button *pfNumInSeqSetupButton = nullptr;
    PFSeparatorWnd *SeparatorWndPtr = nullptr;
    PFTabMarginWnd *TabMarginWndPtr = nullptr;
    PFTrimmerWnd *TrimmerWndPtr = nullptr;
    PFTrimmerTopLowerWnd *TrimmerTopLowerWndPtr = nullptr;
    PFBookletMarginWnd *BookletMarginWndPtr = nullptr;
    PFOffsetStackingPagesWnd *OffsetStackingPagesWndPtr = nullptr;
    PFOffsetStackingUnitsWnd *OffsetStackingUnitsWndPtr = nullptr;
    PFNumInSequenceWnd *NumberInSeqWndPtr = nullptr;

    // Controls kept by reference (owned by the control list).
    controlkit::BaseControl *FeaturesSetSTextCtrl = nullptr;
    PFGroupList *printFeatureGroupListCtrl = nullptr;
    PFListExt *pfSeparatorListCtrlPtr = nullptr;
    PFSepSetupButton *pfSeparatorSetupBtnCtrlPtr = nullptr;
    PFCheckBoxExt *pfTabMarginCheckBoxPtr = nullptr;
    PFTabSetupButton *pfTabMarginSetupBtnCtrlPtr = nullptr;
    PFCheckBoxExt *pfTrimmerCheckBoxPtr = nullptr;
    KPFTRIMMERLISTCTRL *pfTrimmerListCtrlPtr = nullptr;
    PFTrimmerSetupButton *pfTrimmerSetupBtnCtrlPtr = nullptr;
    PFNonPPDCheckBox *pfBookletMarginCheckBoxPtr = nullptr;
    PFBookletSetupButton *pfBookletMarginSetupBtnCtrlPtr = nullptr;
    PFOffsetStackingListCtrl *pOffsetStackingListCtrlPtr = nullptr;
    PFOffsetStackingButton *pfOffsetStackingSetupButtonPtr = nullptr;
    PFCheckBoxExt *pfNumInSequenceCheckBoxPtr = nullptr;
    PFNumInSeqButton *pfNumInSequenceSetupBtnCtrlPtr = nullptr;
    PFEjectOptionsListCtrl *pEjectOptionsListCtrlPtr = nullptr;

    // Pages.
    std::vector<std::string> pageTitles_;
    std::vector<ppd_option_t *> GeneralGroupOptionArray;
    KeywordTable coversSeparatorKeyArray;
    std::vector<ppd_option_t *> CoverSeparatorRealOptionKeyArray;
    KeywordTable layoutKeyArray;
    std::vector<ppd_option_t *> LayoutOptionKeyArray;

    // Mode and state.
    std::string PrintFeaturesMode;
    std::string currentProductMode;
    bool bFirstInitialzePDE = true;
    bool isShouldPrintCalled = false;
    bool isLayoutPanelExist = false;
    bool isPrintTypeSavetoMailbox = false;
    bool isSpecialPage = false;
    bool isWatermark = false;
    KeywordTable SavetoMailboxConstrainArray;
    KeywordTable SavetoMailboxConstrainandRestoreArray;
    KeywordTable SpecialPageConstrainandRestoreArray;
    KeywordTable WatermarkConstrainandRestoreArray;

    std::unique_ptr<ConstraintTable> xppdTable_;
    bool cacheFailed_ = false;
    std::optional<std::string> panelName_;
    std::string stringsTable_;
    std::string layoutHelpKey_;
};

// The factory the print dialog asks for panes.
class PrintFeaturesPDEPlugin final : public platform::PDEPlugIn {
  public:
    bool initWithBundle(platform::Bundle *bundle) override;
    std::optional<platform::PDEPanelList>
    PDEPanelsForType(std::string_view type, platform::PDEPlugInCallback *callback) override;
    [[nodiscard]] static platform::Bundle *pluginBundle() { return PluginBundle(); }
};

} // namespace qz::features
