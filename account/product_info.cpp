/*
 * Keeps one constant table per pane that ties a product key to a type number and an interface
 * file, and hands each out as pointer and count or as a span. FindProductRow takes either span and
 * returns a copy of the matching row, whose strings are literals that live as long as the program.
 */
#include "product_info.h"

namespace qz::account {

namespace {

constexpr ProductInfo kPTProductInfo[] = {
    {"Default00", 0, "QZPrintType_Default00"}, {"Default01", 1, "QZPrintType_Default01"},
    {"Default02", 2, "QZPrintType_Default02"}, {"Default03", 3, "QZPrintType_Default03"},
    {"Vermoll00", 4, "QZPrintType_Vermoll00"},
};

// Type numbers belong to their table: Default03 is 3 in the Print Type table but 5 here.
constexpr ProductInfo kJBAProductInfo[] = {
    {"Default00", 0, "QZPrintJBA_Default00"}, {"Default01", 1, "QZPrintJBA_Default01"},
    {"Default02", 2, "QZPrintJBA_Default02"}, {"Vermoll00", 3, "QZPrintJBA_Vermoll00"},
    {"Printer00", 4, "QZPrintJBA_Printer00"}, {"Default03", 5, "QZPrintJBA_Default03"},
    {"Default04", 6, "QZPrintJBA_Default04"},
};

} // namespace

const ProductInfo *getPTProductInfoPtr() {
    return kPTProductInfo;
}
int getPTProductInfoCont() {
    return int(std::size(kPTProductInfo));
}
const ProductInfo *getJBAProductInfoPtr() {
    return kJBAProductInfo;
}
int getJBAProductInfoCont() {
    return int(std::size(kJBAProductInfo));
}

std::span<const ProductInfo> PTProductInfo() {
    return kPTProductInfo;
}
std::span<const ProductInfo> JBAProductInfo() {
    return kJBAProductInfo;
}

std::optional<ProductInfo> FindProductRow(std::span<const ProductInfo> table,
                                          std::string_view productKey) {
    for (const ProductInfo &row : table)
        if (productKey == row.productKey)
            return row;
    return std::nullopt;
}

} // namespace qz::account
