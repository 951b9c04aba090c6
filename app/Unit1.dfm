object ExtractWnd: TExtractWnd
  Left = 200
  Top = 100
  Width = 427
  Height = 346
  ClientWidth = 419
  ClientHeight = 300
  Caption = 'Stillpick 1'
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = 'System'
  Font.Style = []
  Icon.Data = {glyphs/stillpick.xpm, 16 colours}
  Menu = MainMenu1
  Position = poScreenCenter
  OnClose = FormClose
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  OnPaint = DisplayPaint
  object PlayControlPanel: TMRPanel
    Left = 0
    Top = 0
    Width = 419
    Height = 56
    Moveable = False
    CBorderStyle = cbsNone
    Align = alTop
    BevelOuter = bvNone
    Caption = ''
    Color = clGray
    TabOrder = 1
    object Label3: TLabel
      Left = 9
      Top = 5
      Width = 70
      Height = 16
      Caption = 'Play From:'
      Color = clGray
      Font.Color = clLime
      Font.Height = -13
      Font.Name = 'System'
      Font.Pitch = fpVariable
      Font.Style = [fsBold]
      ParentColor = False
      ParentFont = False
    end
    object Label2: TLabel
      Left = 100
      Top = 5
      Width = 53
      Height = 16
      Caption = 'Play To:'
      Color = clGray
      Font.Color = clLime
      Font.Height = -13
      Font.Name = 'System'
      Font.Pitch = fpVariable
      Font.Style = [fsBold]
      ParentColor = False
      ParentFont = False
    end
    object Label4: TLabel
      Left = 201
      Top = 5
      Width = 79
      Height = 16
      Caption = 'Goto Frame:'
      Color = clGray
      Font.Color = clLime
      Font.Height = -13
      Font.Name = 'System'
      Font.Pitch = fpVariable
      Font.Style = [fsBold]
      ParentColor = False
      ParentFont = False
    end
    object FromEdit: TASpinEdit
      Left = 9
      Top = 24
      Width = 80
      Height = 26
      Color = clGray
      Ctl3D = False
      Enabled = False
      Font.Color = clLime
      Font.Height = -13
      Font.Name = 'System'
      Font.Style = []
      MaxValue = 0
      MinValue = 0
      ParentCtl3D = False
      ParentFont = False
      TabOrder = 0
      Value = 0
    end
    object ToEdit: TASpinEdit
      Left = 100
      Top = 24
      Width = 80
      Height = 26
      Color = clGray
      Ctl3D = False
      Enabled = False
      Font.Color = clLime
      Font.Height = -13
      Font.Name = 'System'
      Font.Style = []
      MaxValue = 0
      MinValue = 0
      ParentCtl3D = False
      ParentFont = False
      TabOrder = 1
      Value = 0
    end
    object FrameEdit: TASpinEdit
      Left = 201
      Top = 24
      Width = 80
      Height = 26
      Color = clGray
      Ctl3D = False
      Enabled = False
      Font.Color = clLime
      Font.Height = -13
      Font.Name = 'System'
      Font.Style = []
      MaxValue = 0
      MinValue = 0
      ParentCtl3D = False
      ParentFont = False
      TabOrder = 2
      Value = 0
      OnChange = FrameEditChange
    end
  end
  object Display: TMRPanel
    Left = 0
    Top = 56
    Width = 419
    Height = 196
    Moveable = False
    CBorderStyle = cbsNone
    Align = alClient
    BevelOuter = bvNone
    Caption = ''
    Color = clBlack
    TabOrder = 2
    OnResize = DisplayResize
    OnPaint = DisplayPaint
  end
  object AVIControlPanel: TMRPanel
    Left = 0
    Top = 252
    Width = 419
    Height = 32
    Moveable = False
    CBorderStyle = cbsNone
    Align = alBottom
    BevelOuter = bvNone
    BorderWidth = 3
    Caption = ''
    Color = clGray
    TabOrder = 0
    object LoopBtn: TABitbtn
      Left = 3
      Top = 3
      Width = 48
      Height = 26
      Align = alLeft
      Enabled = False
      Hint = 'Loop'
      TabOrder = 0
      OnClick = LoopBtnClick
      Glyph.Data = {glyphs/loop.xpm, 256 colours}
      NumGlyphs = 2
      Style = bsWin31
    end
    object PlayBtn: TABitbtn
      Left = 51
      Top = 3
      Width = 48
      Height = 26
      Align = alLeft
      Enabled = False
      Hint = 'Play'
      TabOrder = 1
      OnClick = PlayBtnClick
      Glyph.Data = {glyphs/play.xpm, 16 colours}
      NumGlyphs = 2
      Style = bsWin31
    end
    object StopBtn: TABitbtn
      Left = 99
      Top = 3
      Width = 48
      Height = 26
      Align = alLeft
      Enabled = False
      Hint = 'Stop'
      TabOrder = 2
      OnClick = StopBtnClick
      Glyph.Data = {glyphs/stop.xpm, 16 colours}
      Style = bsWin31
    end
    object Label5: TLabel
      Left = 147
      Top = 3
      Width = 8
      Height = 26
      Align = alLeft
      AutoSize = False
    end
    object StartBtn: TABitbtn
      Left = 155
      Top = 3
      Width = 20
      Height = 26
      Align = alLeft
      Enabled = False
      Hint = 'First frame'
      TabOrder = 3
      OnClick = StartBtnClick
      Glyph.Data = {glyphs/start.xpm, 16 colours}
      NumGlyphs = 2
    end
    object RRBtn: TABitbtn
      Left = 175
      Top = 3
      Width = 48
      Height = 26
      Align = alLeft
      Enabled = False
      Hint = 'Step back'
      TabOrder = 4
      OnMouseDown = RRBtnMouseDown
      OnMouseUp = RRBtnMouseUp
      Glyph.Data = {glyphs/rewind.xpm, 16 colours}
      NumGlyphs = 2
      Style = bsWin31
    end
    object FFBtn: TABitbtn
      Left = 223
      Top = 3
      Width = 48
      Height = 26
      Align = alLeft
      Enabled = False
      Hint = 'Step forward'
      TabOrder = 5
      OnMouseDown = FFBtnMouseDown
      OnMouseUp = FFBtnMouseUp
      Glyph.Data = {glyphs/forward.xpm, 16 colours}
      Layout = blGlyphRight
      NumGlyphs = 2
      Style = bsWin31
    end
    object EndBtn: TABitbtn
      Left = 271
      Top = 3
      Width = 20
      Height = 26
      Align = alLeft
      Enabled = False
      Hint = 'Last frame'
      TabOrder = 6
      OnClick = EndBtnClick
      Glyph.Data = {glyphs/end.xpm, 16 colours}
      NumGlyphs = 2
    end
  end
  object DisplayLabel: TLabel
    Left = 0
    Top = 284
    Width = 419
    Height = 16
    Align = alBottom
    Alignment = taCenter
    AutoSize = False
    Caption = ''
    Color = clBlack
    Font.Color = clLime
    Font.Height = -13
    Font.Name = 'System'
    Font.Style = []
    ParentColor = False
    ParentFont = False
  end
  object MainMenu1: TMainMenu
    object FileMenu: TMenuItem
      Caption = '&File'
      object Open1: TMenuItem
        Caption = '&Open AVI'
        OnClick = Open1Click
      end
      object SaveAudioMenu: TMenuItem
        Caption = 'Extract &Wave Audio ...'
        Enabled = False
        OnClick = SaveAudioClick
      end
      object N2: TMenuItem
        Caption = '-'
      end
      object Exit1: TMenuItem
        Caption = 'E&xit'
        OnClick = Exit1Click
      end
    end
    object FrameMenu: TMenuItem
      Caption = '&Image'
      Enabled = False
      OnClick = FrameMenuClick
      object CopyImageMenu: TMenuItem
        Caption = '&Copy Image'
        OnClick = CopyImageMenuClick
      end
      object N3: TMenuItem
        Caption = '-'
      end
      object SaveImageMenu: TMenuItem
        Caption = '&Save Image'
        OnClick = SaveFrameClick
      end
      object SaveXtoYmenu: TMenuItem
        Caption = 'Save &Frame Images ...'
        OnClick = SaveXtoYmenuClick
      end
      object SaveAllmenu: TMenuItem
        Caption = 'Save &All ...'
        OnClick = SaveAllmenuClick
      end
      object N1: TMenuItem
        Caption = '-'
      end
      object PrintAsSeenMenu: TMenuItem
        Caption = '&Print Image'
        OnClick = PrintAsSeenMenuClick
      end
      object PrinttoFitMenu: TMenuItem
        Caption = 'P&rint Image to Fit'
        OnClick = PrinttoFitMenuClick
      end
    end
    object View1: TMenuItem
      Caption = '&View'
      OnClick = View1Click
      object ViewNormalMenu: TMenuItem
        Caption = 'Show Image &Normal'
        OnClick = ViewNormalMenuClick
      end
      object ViewFitMenu: TMenuItem
        Caption = '&Fit Image to View'
        OnClick = ViewFitMenuClick
      end
      object N4: TMenuItem
        Caption = '-'
      end
      object DisplayLabelMenu: TMenuItem
        Caption = 'Show Frame Time Display'
        OnClick = DisplayLabelMenuClick
      end
      object PlayControlMenu: TMenuItem
        Caption = 'Show Frame Play Controls'
        OnClick = PlayControlMenuClick
      end
      object AviControlMenu: TMenuItem
        Caption = 'Show AVI Play Controls'
        OnClick = AviControlMenuClick
      end
    end
    object About1: TMenuItem
      Caption = '&Help'
      object AboutThis1: TMenuItem
        Caption = 'About This ...'
        OnClick = AboutThis1Click
      end
    end
  end
  object OpenDialog: TOpenDialog
    Filter = 'AVI File (*.AVI)|*.AVI'
  end
  object SaveFrameDlg: TSaveDialog
    Filter = 'Bitmap (*.BMP)|*.BMP'
  end
  object SaveAudioDlg: TSaveDialog
    Filter = 'Wave File (*.WAV)|*.WAV'
  end
  object PrintDialog: TPrintDialog
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 10
    OnTimer = Timer1Timer
  end
end
