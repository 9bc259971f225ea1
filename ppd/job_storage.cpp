/*
 * Tests the secure-print attribute first, and a match there ends the search before the disk
 * options are read. Otherwise the marked disk choice decides, and a boolean disk that is off
 * defers to the RAM disk option. A missing PPD, disk option or mark gives Unrestricted.
 */
#include "job_storage.h"

#include "ppd_attr.h"

#include <string_view>

namespace qz {

StorageAvailability PrintTypeStorageAvailability(ppd_file_t *ppd) {
    if (ppd == nullptr)
        return StorageAvailability::Unrestricted;
    qz::FixedText<256> secureKey;
    FixPPDKeywordAccordingToType(ppd, "QZPTSecurePrintDefault", secureKey);
    // The attribute is found by name prefix but its value must be exactly "True"; "true" falls
    // through to the disk options.
    if (const ppd_attr_t *secure = ppdFindAttr_ALT(ppd, secureKey.c_str(), nullptr);
        secure != nullptr && secure->value != nullptr && std::string_view(secure->value) == "True")
        return StorageAvailability::Unrestricted;
    const ppd_option_t *option = ppdFindOption(ppd, "QZHardDisk");
    const ppd_choice_t *marked = ppdFindMarkedChoice(ppd, "QZHardDisk");
    if (option == nullptr || marked == nullptr)
        return StorageAvailability::Unrestricted;
    const std::string_view choice = marked->choice;
    if (option->ui == PPD_UI_PICKONE) {
        if (choice == "None")
            return StorageAvailability::NormalOnly;
        if (choice == "HardDisk" || choice == "RAMDisk")
            return StorageAvailability::AllTypes;
        return StorageAvailability::Unrestricted;
    }
    if (option->ui == PPD_UI_BOOLEAN && choice == "False") {
        const ppd_choice_t *ram = ppdFindMarkedChoice(ppd, "QZRAMDisk");
        // A missing or unmarked RAM disk counts as "False", so a disk marked "False" alone gives
        // NormalOnly.
        const std::string_view ramChoice = ram != nullptr ? ram->choice : "False";
        if (ramChoice == "True")
            return StorageAvailability::AllTypes;
        if (ramChoice == "False")
            return StorageAvailability::NormalOnly;
    }
    return StorageAvailability::Unrestricted;
}

} // namespace qz
