// Forward declarations of the class library's classes, for headers that
// name them by pointer or reference only.
#pragma once

namespace vcl {

// Objects and components.
class TObject;
class TPersistent;
class TComponent;
class TStrings;

// Controls and forms.
struct TMessage;
class TSizeConstraints;
class TControl;
class TWinControl;
class TCustomControl;
class TGraphicControl;
class TForm;
class TApplication;
class TScreen;

// Drawing.
class TPen;
class TBrush;
class TFont;
class TCanvas;
class TBitmap;

// The standard controls.
class TButtonControl;
class TButton;
class TCheckBox;
class TCustomEdit;
class TEdit;
class TLabel;
class TListBox;
class TPanel;
class TCustomRangeControl;
class TScrollBar;
class TTrackBar;
class TScrollBox;
class TSplitter;
class TTimer;
class TMenuItem;
class TPopupMenu;
class TMainMenu;
class THintController;
class TOpenDialog;
class TSaveDialog;

// Published properties and form files.
struct TEnumInfo;
struct TIdentMap;
struct TPropInfo;
struct TMethodInfo;
class TClassInfo;
struct TReadOptions;

// Errors.
class Exception;
class EIntOverflow;
class EInvalidOperation;
class EReadError;
class EClassNotFound;
class EPackageError;

}  // namespace vcl
