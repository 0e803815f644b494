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
      object V: TPanel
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
# Panels nested to the reader's bound and one level past it, so that the
# fuzzer starts at the edge of what the reader accepts.
nest() {
  echo "object F: TFuzzForm"
  for ((i = 2; i <= $1; i++)); do echo "object P$i: TPanel"; done
  for ((i = 1; i <= $1; i++)); do echo "end"; done
}
nest 256 >"$out/deepest.txt"
nest 257 >"$out/too_deep.txt"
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
