// Group box titles from the bundle's strings table.
#include "base_control_test_panel.h"

#include <group_box_control.h>

#include <bundle.h>

#include <fstream>

namespace qz::controlkit {
namespace {

TEST(GroupBoxControl, TitleIsTheLocalizedKeyAndNoKeyAnswersFalse) {
    // The process id in the name keeps runs going on at the same time out of each other's folders,
    // so the removal at the end deletes just this run's files.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("qz-groupbox-" + std::to_string(getpid()) + ".plugin");
    std::filesystem::create_directories(folder / "Resources/en.lproj");
    std::ofstream(folder / "Info.json") << R"({"CFBundleIdentifier": "test.groupbox"})";
    std::ofstream(folder / "Resources/en.lproj/Localizable.strings")
        << "\"Finishing Group\" = \"Finishing\";\n";
    // Both streams are temporaries that close at the end of their statements, so the plist data
    // and strings are on disk before the bundle is opened.
    std::shared_ptr<platform::Bundle> bundle = platform::Bundle::open(folder);
    ASSERT_NE(bundle, nullptr);
    bundle->setPreferredLanguages({"en"});

    test::Widgets widgets;
    auto made = widgets.toolkit().make<ui::GroupBox>(ui::Rect{0, 0, 100, 100});
    // The reference is taken before the move, because `made` is empty once the view owns the box.
    ui::GroupBox &box = *made;
    widgets.view().addChild(std::move(made));

    GroupBoxControl titled;
    titled.CreateControl(&box, "Finishing Group");
    EXPECT_TRUE(titled.InitializeTitle(bundle.get()));
    EXPECT_EQ(box.title(), "Finishing");
    GroupBoxControl missing;
    missing.CreateControl(&box, "No Such Key");
    // A key absent from the table still answers true and replaces "Finishing" with the fallback
    // text; false is the answer to a null key.
    EXPECT_TRUE(missing.InitializeTitle(bundle.get()));
    EXPECT_EQ(box.title(), "no translation");
    GroupBoxControl untitled;
    untitled.CreateControl(&box, nullptr);
    EXPECT_FALSE(untitled.InitializeTitle(bundle.get()));

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
} // namespace qz::controlkit
