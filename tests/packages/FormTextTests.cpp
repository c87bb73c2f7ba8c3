// An application's own form text read with every streamable component of the packages, as an
// application that compiles the units in reads it: no package's Register has run.
#include "KelCtls.h"
#include "KelTlbr.h"
#include "KelTlwn.h"
#include "backup.h"
#include "veskCap.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const EveryComponent = R"(object Form1: TForm
  Left = 100
  Top = 100
  Width = 500
  Height = 300
  object Dock1: TDockKel
    object Bar1: TToolbarKel
      Caption = 'Standard'
      object Button1: TToolbarButtonKel
        Caption = 'Open'
      end
      object Sep1: TToolbarSepKel
      end
      object Edit1: TEditKel
        Text = 'C:\'
      end
    end
    object Window1: TToolWindowKel
      Caption = 'Notes'
      DockRow = 1
    end
  end
  object Backup1: TBackupFile
  end
  object Caption1: TVeskCaption
  end
end
)";

template <class T> T* Found(TComponent* Root, const char* Name) {
    auto* C = dynamic_cast<T*>(Root->FindComponent(Name));
    EXPECT_NE(C, nullptr) << Name;
    return C;
}

} // namespace

TEST(FormText, ReadsEveryComponentOfThePackages) {
    auto Form = std::make_unique<TForm>(nullptr);
    Form->ReadFromText(EveryComponent);
    auto* Dock = Found<TDockKel>(Form.get(), "Dock1");
    auto* Bar = Found<TToolbarKel>(Form.get(), "Bar1");
    ASSERT_TRUE(Dock && Bar);
    EXPECT_EQ(Bar->DockedTo(), Dock);
    EXPECT_EQ(Found<TToolbarButtonKel>(Form.get(), "Button1")->Caption(), "Open");
    EXPECT_EQ(Found<TToolbarSepKel>(Form.get(), "Sep1")->Parent(), Bar);
    EXPECT_EQ(Found<TEditKel>(Form.get(), "Edit1")->Text(), "C:\\");
    EXPECT_EQ(Found<TToolWindowKel>(Form.get(), "Window1")->DockedTo(), Dock);
    EXPECT_NE(Found<TBackupFile>(Form.get(), "Backup1"), nullptr);
    EXPECT_NE(Found<TVeskCaption>(Form.get(), "Caption1"), nullptr);
}
