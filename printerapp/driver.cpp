/*
 * Translates a Model into the driver data and IPP attributes PAPPL needs to offer a printer.
 * DriverCallback finds the model by its driver name and passes it to FillDriverData, which sets
 * the capabilities, lists the model's choices up to PAPPL's array limits and has the helpers add
 * further attributes. Files are printed through PrintFile, while the raster callbacks refuse their
 * jobs. Much of the driver data points into the model's strings instead of copying them, so the
 * models must stay in place and unchanged while printers use them.
 */
#include "driver.h"

#include "app.h"
#include "job.h"

#include <cstring>
#include <vector>

namespace qzapp {

namespace {

// Raster input (JPEG, PNG, PWG and Apple raster are always offered by PAPPL) has no way into
// the job stream: the printer takes PDF only.
bool RefuseRaster(pappl_job_t *job, pappl_pr_options_t *, pappl_device_t *) {
    // The same function serves as the start and the end callback of a raster job; the message
    // gives the user the reason for the refusal.
    papplJobSetMessage(job, "This printer prints PDF documents only.");
    return false;
}
bool RefuseRasterPage(pappl_job_t *, pappl_pr_options_t *, pappl_device_t *, unsigned) {
    return false;
}
bool RefuseRasterLine(pappl_job_t *, pappl_pr_options_t *, pappl_device_t *, unsigned,
                      const unsigned char *) {
    return false;
}

void SetMediaCol(pappl_media_col_t &col, const MediaSize &size, const std::string &source,
                 const std::string &type) {
    // The reset zeroes the margins as well as the text fields. Because the copies below stop one
    // byte short of each field, the last byte stays zero and a long name is cut but still
    // terminated.
    col = pappl_media_col_t{};
    // The filter sends the document as it is: the PDF's own layout, no margins of ours.
    col.size_width = size.width;
    col.size_length = size.length;
    std::strncpy(col.size_name, size.pwgName.c_str(), sizeof col.size_name - 1);
    std::strncpy(col.source, source.c_str(), sizeof col.source - 1);
    std::strncpy(col.type, type.c_str(), sizeof col.type - 1);
}

// An IPP attribute of this kind needs at least one value, so an empty list adds no attribute at
// all.
void AddKeywords(ipp_t *attrs, const char *name, const std::vector<const char *> &values) {
    if (!values.empty())
        ippAddStrings(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, name,
                      static_cast<int>(values.size()), nullptr, values.data());
}

void AddFinishingTemplates(const Model &model, ipp_t *attrs) {
    // PAPPL's own finishings attributes know punch, staple and trim only (and misname the
    // database): the templates are published here, under the names CUPS reads.
    std::vector<const char *> names{"none"};
    // The list holds pointers into the model's strings, and since it starts with "none" the
    // database built from it has at least one entry.
    for (const FinishingTemplate &t : model.templates)
        names.push_back(t.name.c_str());
    // (PAPPL makes finishing-template-supported itself, from its own three finishings.)
    const char *members[] = {"finishing-template"};
    ippAddStrings(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "finishings-col-supported", 1, nullptr,
                  members);
    ipp_attribute_t *database = nullptr;
    for (const char *name : names) {
        ipp_t *col = ippNew();
        ippAddString(col, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "finishing-template", nullptr, name);
        // The first collection creates the attribute and later ones are appended at the index
        // equal to the current count. With two templates, "none" lands at 0 and the templates at 1
        // and 2.
        if (database == nullptr)
            database = ippAddCollection(attrs, IPP_TAG_PRINTER, "finishings-col-database", col);
        else
            ippSetCollection(attrs, &database, ippGetCount(database), col);
        // The attribute holds its own reference to the collection, so this gives up only ours.
        ippDelete(col);
    }
    ipp_t *none = ippNew();
    ippAddString(none, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "finishing-template", nullptr, "none");
    ippAddCollection(attrs, IPP_TAG_PRINTER, "finishings-col-default", none);
    ippDelete(none);
}

void AddSecureAndAccounting(const Model &model, ipp_t *attrs) {
    // The longest passcode the model takes; its digits-only rule is the repertoire.
    ippAddInteger(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "job-password-supported",
                  model.passcodeMaximum);
    // With "none" as the only method offered, clients send the passcode unhashed.
    ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "job-password-encryption-supported",
                 nullptr, "none");
    ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "job-password-repertoire-supported",
                 nullptr, "iana_us-ascii_digits");
    ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "job-password-repertoire-configured",
                 nullptr, "iana_us-ascii_digits");
    ippAddBoolean(attrs, IPP_TAG_PRINTER, "job-account-id-supported", 1);
    ippAddBoolean(attrs, IPP_TAG_PRINTER, "job-accounting-user-id-supported", 1);
}

void AddVendorAttributes(const Model &model, ipp_t *attrs) {
    // Each option is published as a pair made from its attribute name: "x" becomes "x-supported"
    // with the keywords and "x-default" with the default one.
    for (const VendorOption &v : model.vendor) {
        std::vector<const char *> values;
        for (const Choice &c : v.values)
            values.push_back(c.keyword.c_str());
        AddKeywords(attrs, (v.attribute + "-supported").c_str(), values);
        ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, (v.attribute + "-default").c_str(),
                     nullptr, v.defaultKeyword.c_str());
    }
}

} // namespace

// Expects driver data that PAPPL has already initialized, because several fields are left alone or
// only partly written here.
void FillDriverData(const Model &model, pappl_pr_driver_data_t &data, ipp_t *&attrs) {
    data.extension = const_cast<Model *>(&model);
    data.printfile_cb = PrintFile;
    data.rstartjob_cb = RefuseRaster;
    data.rendjob_cb = RefuseRaster;
    data.rstartpage_cb = RefuseRasterPage;
    data.rendpage_cb = RefuseRasterPage;
    data.rwriteline_cb = RefuseRasterLine;
    data.format = "application/pdf";
    // Copies at most one byte less than the field holds; the last byte must already be zero to end
    // a name that fills it.
    std::strncpy(data.make_and_model, model.makeAndModel.c_str(), sizeof data.make_and_model - 1);
    data.ppm = 30;
    data.ppm_color = model.colorDevice ? 30 : 0;
    data.kind = PAPPL_KIND_DOCUMENT;
    data.raster_types = PAPPL_PWG_RASTER_TYPE_BLACK_8 | PAPPL_PWG_RASTER_TYPE_SGRAY_8 |
                        (model.colorDevice ? PAPPL_PWG_RASTER_TYPE_SRGB_8 : 0);
    data.color_supported = model.colorDevice ? PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_COLOR |
                                                   PAPPL_COLOR_MODE_MONOCHROME
                                             : PAPPL_COLOR_MODE_MONOCHROME;
    data.color_default = model.colorDevice ? PAPPL_COLOR_MODE_AUTO : PAPPL_COLOR_MODE_MONOCHROME;
    data.num_resolution = 1;
    data.x_resolution[0] = data.y_resolution[0] = 600;
    data.x_default = data.y_default = 600;
    // One-sided is the base and each known keyword adds its bit; other keywords are ignored. A
    // model listing only "two-sided-long-edge" ends with two bits set, which differs from
    // one-sided alone and so turns duplex on below.
    data.sides_supported = PAPPL_SIDES_ONE_SIDED;
    for (const Choice &side : model.sides) {
        if (side.keyword == "two-sided-long-edge")
            data.sides_supported |= PAPPL_SIDES_TWO_SIDED_LONG_EDGE;
        else if (side.keyword == "two-sided-short-edge")
            data.sides_supported |= PAPPL_SIDES_TWO_SIDED_SHORT_EDGE;
    }
    data.duplex =
        data.sides_supported != PAPPL_SIDES_ONE_SIDED ? PAPPL_DUPLEX_NORMAL : PAPPL_DUPLEX_NONE;
    data.sides_default = PAPPL_SIDES_ONE_SIDED;

    data.num_media = 0;
    // Sizes beyond PAPPL's limit are left out, so the order of the model's list decides which ones
    // are offered.
    for (const MediaSize &size : model.media)
        if (data.num_media < PAPPL_MAX_MEDIA)
            data.media[data.num_media++] = size.pwgName.c_str();
    // The smallest and largest custom size only make sense as a pair. With a single slot left
    // neither is added, so half a range is never offered.
    if (!model.customMin.empty() && !model.customMax.empty() &&
        data.num_media + 2 <= PAPPL_MAX_MEDIA) {
        data.media[data.num_media++] = model.customMin.c_str();
        data.media[data.num_media++] = model.customMax.c_str();
    }
    // The model must have at least one size, and its default index must lie within the list;
    // neither is checked here.
    const MediaSize &defaultSize = model.media[model.mediaDefault];
    const std::string defaultSource = model.sources.empty() ? "auto" : model.sourceDefault;
    const std::string defaultType = model.types.empty() ? "stationery" : model.typeDefault;
    SetMediaCol(data.media_default, defaultSize, defaultSource, defaultType);

    // PAPPL offers "auto" itself; a model without trays has no other source.
    data.num_source = 0;
    for (const Choice &source : model.sources)
        if (source.keyword != "auto" && data.num_source < PAPPL_MAX_SOURCE) {
            // The ready media and the source name share one index, so the entry is filled before
            // the count goes up. For the sources "auto", "a" and "b", "a" takes index 0 and "b"
            // index 1, both reported as loaded with the default size.
            SetMediaCol(data.media_ready[data.num_source], defaultSize, source.keyword,
                        defaultType);
            data.source[data.num_source++] = source.keyword.c_str();
        }
    data.num_type = 0;
    for (const Choice &type : model.types)
        if (data.num_type < PAPPL_MAX_TYPE)
            data.type[data.num_type++] = type.keyword.c_str();
    data.num_bin = 0;
    for (const Choice &bin : model.bins)
        if (data.num_bin < PAPPL_MAX_BIN) {
            // The default is stored as an index into the offered bins, so it is taken before the
            // count moves on. If no offered bin matches, the value already in the data stays.
            if (bin.keyword == model.binDefault)
                data.bin_default = data.num_bin;
            data.bin[data.num_bin++] = bin.keyword.c_str();
        }
    data.num_vendor = 0;
    for (const VendorOption &v : model.vendor)
        if (data.num_vendor < PAPPL_MAX_VENDOR)
            data.vendor[data.num_vendor++] = v.attribute.c_str();

    // The pointer is passed by reference, so a message made here reaches the caller; an existing
    // one is added to.
    if (attrs == nullptr)
        attrs = ippNew();
    AddFinishingTemplates(model, attrs);
    AddSecureAndAccounting(model, attrs);
    AddVendorAttributes(model, attrs);
}

bool DriverCallback(pappl_system_t *, const char *driverName, const char *, const char *,
                    pappl_pr_driver_data_t *data, ipp_t **attrs, void *) {
    // A null name is replaced by an empty one because a string_view cannot be built from a null
    // pointer.
    const Model *model = FindModel(driverName != nullptr ? driverName : "");
    if (model == nullptr || data == nullptr || attrs == nullptr)
        return false;
    FillDriverData(*model, *data, *attrs);
    return true;
}

} // namespace qzapp
