// The checker sees the functions and constants of the packages a project uses, through the
// program's adapter over a real package table.

#include "script/project/Package_Names.h"
#include "behaviour/Extension_Packages.h"
#include "behaviour/Package_Writer.h"
#include "model/Project.h"
#include "platform/Platform_RecordingUi.h"
#include "script/Code_Check.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace script {
namespace {

TEST(PackageNames, TheCheckerKnowsTheNamesOfUsedPackagesOnly) {
  platform::RecordingUi ui;
  // Catches any message the package table shows while installing.
  platform::ScopedUi installed(ui);
  model::CProject project;
  behaviour::CPackageTable table;
  table.SetFolders(testing_support::FreshFolder(), testing_support::FreshFolder());
  // The table marks packages used through the project's extension list.
  table.SetUsedList(&project.extensions);
  behaviour::package_writer::Package package;
  package.name = QStringLiteral("Glow");
  behaviour::package_writer::Include include;
  include.filename = QStringLiteral("glow.dll");
  // glow_on is declared with one argument, glow_any with a variable number, both with help texts.
  include.functions = {{"glow_on", "GlowOn", 1, "glow_on(strength)", false, 1, 2},
                       {"glow_any", "GlowAny", 1, "glow_any(...)", false, -1, 2}};
  include.constants = {{"GLOW_MAX", "100", false}};
  include.content = "x";
  package.includes = {include};
  const QString vex = testing_support::FreshFolder() + QStringLiteral("glow.vex");
  testing_support::WriteWholeFile(vex, behaviour::package_writer::PackageFile(package));
  // Installs the package from its written file. The checker sees it only once the project marks it
  // used.
  ASSERT_TRUE(table.InstallPackage(vex));

  const CPackageNames names(table);
  // The adapter over the package table becomes the checker's global source of extension names.
  SetExtensionNames(&names);
  const CProjectNames projectNames(project);
  // The package is installed but not used, so its function and constant are unknown.
  EXPECT_FALSE(CheckCode(QStringLiteral("glow_on(GLOW_MAX);"), projectNames)) << "not used yet";
  table.SetUsed(0);
  // A new CProjectNames is made after the package is marked used.
  const CProjectNames withPackage(project);
  EXPECT_TRUE(CheckCode(QStringLiteral("glow_on(GLOW_MAX); glow_any(1, 2, 3);"), withPackage))
      << ErrorMessage().toStdString();
  // Two arguments to the one-argument glow_on are rejected.
  EXPECT_FALSE(CheckCode(QStringLiteral("glow_on(1, 2);"), withPackage));
  // Help lines list the function help texts in their order, then the constant names.
  EXPECT_EQ(names.HelpLines(), (QStringList{"glow_on(strength)", "glow_any(...)", "GLOW_MAX"}));
  SetExtensionNames(nullptr);
}

}  // namespace
}  // namespace script
