#!/usr/bin/env bash
# Seeds of fuzz_form: the player's form file under the fuzzer's root class,
# and small forms that use each kind of property value.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$1/fuzz_form"
mkdir -p "$out"
sed 's/TPlayerForm/TFuzzForm/' "$root/apps/player/PlayerForm.txt" >"$out/player.txt"
cat >"$out/bar.txt" <<'FORM'
object F: TFuzzForm
  Width = 300
  Height = 120
  object Bar: TKorvelMediaPlayer
    Left = 1
    Top = 2
    VisibleButtons = [btPlay, btPause, btStop, btEject]
    ColoredButtons = []
    EnabledButtons = [btPlay]
    DeviceType = dtWaveAudio
    FileName = 'no such file.wav'
    AutoEnable = False
    Anchors = [akLeft, akTop]
    Constraints.MinWidth = 10
    DisplayZoom = -5
    DisplayMargin = 65535
    TabOrder = 0
  end
end
FORM
cat >"$out/nested.txt" <<'FORM'
object F: TFuzzForm
  Caption = 'a ''quoted'' caption'
  object P1: TPanel
    Align = alClient
    object P2: TPanel
      Align = alTop
      object V: TOrvWinControl
        Width = 40
      end
    end
  end
  object K: TKorvelMediaPlayer
    Display = V
    OnNotify = PlayerNotify
    DisplayAlign = alignNone
  end
end
FORM
cat >"$out/controls.txt" <<'FORM'
object F: TFuzzForm
  object T: TTimer
    Interval = 25
  end
  object L: TLabel
    Caption = 'Volume'
    Font.Height = 20
    Font.Style = [fsBold]
  end
  object B: TButton
    Default = True
    ModalResult = 1
    TabOrder = 2
  end
  object C: TCheckBox
    Checked = True
    TabOrder = 0
  end
  object S: TScrollBar
    Kind = sbVertical
    Max = -5
    PageSize = 3
    Position = -7
  end
  object R: TTrackBar
    Max = 100
    Position = 50
    Orientation = trVertical
  end
  object X: TListBox
    Items.Strings = (
      '..'
      'a #9 b'#9
      'x' + 'y')
    TabOrder = 1
  end
end
FORM
cat >"$out/menus.txt" <<'FORM'
object F: TFuzzForm
  PopupMenu = M
  object M: TPopupMenu
    object I1: TMenuItem
      Caption = '&Open && play'
      ShortCut = 16463
    end
    object I2: TMenuItem
      Caption = '-'
    end
    object I3: TMenuItem
      Caption = 'été'
      Checked = True
      Enabled = False
    end
  end
  object E: TEdit
    Text = 'café'
    MaxLength = 4
    ReadOnly = True
    PopupMenu = M
  end
  object D: TOpenDialog
    Filter = 'Media|*.mp4;*.mkv|All|*'
    FilterIndex = 2
    InitialDir = '/tmp'
  end
end
FORM
