// The technique rows: the dispatch by extension, the dialogs' filters and which windows
// this build has.
#include "app/techniques.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

#include "app/window_registry.h"
#include "app_test_support.h"

namespace vorn {
namespace {

TEST(TechniqueRows, OneRowPerTechniqueInMenuOrder) {
  const std::vector<Technique> order = {
      Technique::Mls,        Technique::Waterfall,   Technique::Fft,  Technique::Sinusoidal,
      Technique::MultiMeter, Technique::ThieleSmall, Technique::Sweep};
  ASSERT_EQ(TechniqueRows().size(), order.size());
  std::set<QString> icons;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const TechniqueRow& row = TechniqueRows()[i];
    EXPECT_EQ(row.technique, order[i]);
    EXPECT_EQ(&RowOf(order[i]), &row);
    EXPECT_TRUE(icons.insert(row.icon).second) << row.icon.toStdString();
  }
  // Every technique has its window in this build.
  for (Technique t : {Technique::Mls, Technique::Fft, Technique::Sinusoidal, Technique::Waterfall,
                      Technique::ThieleSmall, Technique::MultiMeter, Technique::Sweep})
    EXPECT_NE(RowOf(t).factory, nullptr) << static_cast<int>(t);
}

TEST(TechniqueRows, DispatchByExtensionInAnyCase) {
  const std::pair<const char*, std::optional<Technique>> cases[] = {
      {"/d/a.mls", Technique::Mls},        {"/d/a.Mlsi", Technique::Mls},
      {"/d/a.SIN", Technique::Sinusoidal}, {"/d/a.sini", Technique::Sinusoidal},
      {"/d/a.frs", Technique::Sinusoidal}, {"/d/a.imp", Technique::Sinusoidal},
      {"/d/a.fft", Technique::Fft},        {"/d/a.rta", Technique::Fft},
      {"/d/a.wtf", Technique::Waterfall},  {"/d/a.sml", Technique::ThieleSmall},
      {"/d/a.met", Technique::MultiMeter}, {"/d/a.Lsw", Technique::Sweep},
      {"/d/a.txt", std::nullopt},          {"/d/mls", std::nullopt},
      {"/d/a.mls.bak", std::nullopt},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(TechniqueForFile(path), expected) << path;
}

// Every kind a window saves is also offered by the Open dialog's "All" entry and opens in
// the window that saved it.
TEST(TechniqueRows, EverySavedKindOpensAgain) {
  const std::string all = kAllFilesFilter;
  for (const TechniqueRow& row : TechniqueRows()) {
    std::vector<SaveKind> kinds = {row.save};
    if (row.save_impedance) kinds.push_back(*row.save_impedance);
    for (const SaveKind& k : kinds) {
      const bool listed = all.find("*." + k.ext + " ") != std::string::npos ||
                          all.find("*." + k.ext + ")") != std::string::npos;
      EXPECT_TRUE(listed) << k.ext;
      EXPECT_NE(k.filter.find("(*." + k.ext + ")"), std::string::npos) << k.filter;
      EXPECT_EQ(TechniqueForFile("/d/x." + k.ext), row.technique) << k.ext;
      EXPECT_NE(row.open_filter.find("*." + k.ext), std::string::npos) << row.open_filter;
    }
    EXPECT_EQ(TechniqueForFile("/d/x." + row.open_ext), row.technique);
  }
}

// The build's windows are there while the registration lives, and gone after it.
TEST(TechniqueRows, RegistrationMakesTheBuildsWindowsAvailableForItsLifetime) {
  test::QtApp();
  {
    const TechniqueWindows windows;
    for (const TechniqueRow& row : TechniqueRows()) {
      EXPECT_EQ(MeasurementWindowFactory(row.technique) != nullptr, row.factory != nullptr);
    }
  }
  for (const TechniqueRow& row : TechniqueRows()) {
    EXPECT_EQ(MeasurementWindowFactory(row.technique), nullptr);
  }
}

}  // namespace
}  // namespace vorn
