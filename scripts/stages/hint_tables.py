"""Writes the hint tables of the stages (K01_Atelier, S02_Puzzles) (the text asset "hints" of their
packages): one hint a line, nine tab-separated columns (id, title JP/EN,
hint JP/EN, answer JP/EN, first and second pinpoint event). In the texts
"\\n" starts a row and "\\t" a cell; "@name" is a picture of the package.

Run from the repository root:  python3 scripts/stages/hint_tables.py
"""
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))

# In the order a stuck player needs them: each hint closes when its first
# pinpoint event has happened (or its second one).
K01_ATELIER = [
    ("k01_h01", "鍵を探す", "Find a key",
     "扉の壁をよく調べてみよう。\\n植木鉢の土の中に何か光るものがある。\\n@room_r01\\t+50",
     "Look closely around the door wall.\\nSomething glints in the soil of the plant pot.\\n@room_r01\\t+50",
     "扉の横の植木鉢をタップすると、小さな真鍮の鍵が手に入る。\\n@brass_key",
     "Tap the plant pot beside the door to find a small brass key.\\n@brass_key",
     "ke_get_brass_key", ""),
    ("k01_h02", "引き出し", "The drawer",
     "机の引き出しには鍵がかかっている。\\n家具に合いそうな鍵を持っていないだろうか。\\n@room_r03\\t+47",
     "The desk drawer is locked.\\nDo you carry a key that would fit a piece of furniture?\\n@room_r03\\t+47",
     "真鍮の鍵を選んだまま、机の引き出しをタップする。\\n@brass_key",
     "Select the brass key and tap the desk drawer.\\n@brass_key",
     "ke_drawer_unlocked", ""),
    ("k01_h03", "引き出しの中", "Inside the drawer",
     "鍵の開いた引き出しを開けて中を見よう。",
     "Open the unlocked drawer and look inside.",
     "引き出しを開けると、ろうそくと破れたメモがある。両方とも拾おう。\\n@candle\\t@torn_note",
     "Open the drawer: a candle and a torn note lie inside. Take both.\\n@candle\\t@torn_note",
     "ke_get_torn_note", ""),
    ("k01_h04", "オルゴール", "The music box",
     "机の上のオルゴールは持ち運べる。\\n持ち物から調べてみよう。",
     "The music box on the desk can be carried.\\nInspect it from your items.",
     "オルゴールを拾い、持ち物でもう一度タップして拡大し、ふたを開ける。ダイヤルが3つ現れる。\\n@music_box",
     "Pick up the music box, tap it twice in your items to inspect it, and open its lid: three dials appear.\\n@music_box",
     "ke_music_box_opened", ""),
    ("k01_h05", "イーゼルの絵", "The painting",
     "イーゼルの絵はタイルがばらばらになっている。\\n鉛筆の下絵が手がかりになる。\\n@room_r02",
     "The painting on the easel is made of jumbled tiles.\\nThe pencil sketch is the clue.\\n@room_r02",
     "タイルを2枚続けてタップすると入れ替わる。\\n1枚目と2枚目を入れ替え、次に1枚目と4枚目を入れ替えると、丘の上の家と右上の太陽がそろう。",
     "Tapping two tiles one after the other swaps them.\\nSwap the first and the second tile, then the first and the fourth: the house on the hill with the sun at the top right is whole.",
     "gimmick_painting", ""),
    ("k01_h06", "宝石", "The gem",
     "完成した絵の台の上を見てみよう。",
     "Look at the ledge of the finished painting.",
     "イーゼルの台にあるカードの横の宝石を拾う。カードの「♪ 2 4 1」も覚えておこう。\\n@gem",
     "Take the gem beside the card on the easel's ledge, and remember the card's \"♪ 2 4 1\".\\n@gem",
     "ke_get_gem", ""),
    ("k01_h07", "オルゴールのダイヤル", "The music box dials",
     "オルゴールのダイヤルに合わせる数字は、どこかに書かれていた。\\nイーゼルの台のカードを思い出そう。",
     "The numbers for the music box dials were written somewhere.\\nRemember the card on the easel's ledge.",
     "オルゴールを拡大し、ダイヤルを 2、4、1 に合わせてボタンを押す。\\n@music_box",
     "Inspect the music box, set the dials to 2, 4, 1 and press its button.\\n@music_box",
     "gimmick_music_box", ""),
    ("k01_h08", "メモの残り", "The rest of the note",
     "オルゴールの底から隠し皿が出てきた。\\n中に何か入っていないだろうか。",
     "A hidden tray slid out of the music box.\\nIs there anything in it?",
     "隠し皿のメモの切れ端を取ると、破れたメモとつながる。「扉の番号は 3852」\\n@note",
     "Take the scrap of paper from the tray: it joins the torn note. \"The door code is 3852.\"\\n@note",
     "ke_note_joined", ""),
    ("k01_h09", "暗い隅", "The dark corner",
     "本棚の隅は暗くて何も見えない。\\n明かりになるものを持っていないだろうか。\\n@room_r04",
     "The corner of the bookshelf is too dark to see.\\nDo you carry something that gives light?\\n@room_r04",
     "ろうそくを選んだまま、本棚の暗い隅をタップする。\\n@candle",
     "Select the candle and tap the dark corner of the bookshelf.\\n@candle",
     "ke_candle_lit", ""),
    ("k01_h10", "色の本", "The coloured books",
     "ろうそくの明かりで、本棚に色の印が浮かび上がった。\\nその順番に本を押してみよう。",
     "By candlelight, coloured marks show on the bookshelf.\\nPress the books in their order.",
     "赤、黄、青、緑の順に本を押すと、隠しの仕切りが開く。",
     "Press the red, yellow, blue and green books in this order: a hidden compartment opens.",
     "gimmick_books", ""),
    ("k01_h11", "小箱", "The small box",
     "仕切りの中の小箱には、何かをはめるくぼみがある。",
     "The small box in the compartment has a hollow for something.",
     "宝石を選んだまま小箱をタップすると、ドアノブが手に入る。\\n@gem\\t@door_knob",
     "Select the gem and tap the small box: it gives you the door knob.\\n@gem\\t@door_knob",
     "ke_gem_set", ""),
    ("k01_h12", "ドアノブ", "The door knob",
     "扉にはノブが外されていた。\\n@room_r01\\t+32",
     "The door's knob had been taken off.\\n@room_r01\\t+32",
     "ドアノブを選んだまま扉をタップして取り付ける。\\n@door_knob",
     "Select the door knob and tap the door to fit it.\\n@door_knob",
     "ke_knob_placed", ""),
    ("k01_h13", "扉の暗証番号", "The door code",
     "扉の錠には数字のキーがある。\\nつなぎ合わせたメモに番号が書いてあった。\\n@room_r01\\t+34",
     "The door's lock has number keys.\\nThe note you made whole gives the code.\\n@room_r01\\t+34",
     "扉の錠をタップし、3、8、5、2 と押す。扉が開いたら外へ出よう。\\n@note",
     "Tap the door's lock and press 3, 8, 5, 2. Once the door opens, walk out.\\n@note",
     "gimmick_door_keypad", ""),
]


# The puzzle stage: the workshop (r01), the study (r02) and the gallery (r03).
S02_PUZZLES = [
    ("s02_h01", "ボタンの仕掛け", "The button panel",
     "作業場の壁に色のボタンが3つ並んでいる。\\n押す順番が大事だ。",
     "Three coloured buttons are set into the workshop wall.\\nThe order you press them in matters.",
     "青、赤、緑の順にボタンを押す。間違えたら最初から押し直せばよい。",
     "Press the blue, red and green buttons in this order. After a wrong press, just start again.",
     "gimmick_buttons", ""),
    ("s02_h02", "戸棚", "The cabinet",
     "ボタンを解いたら、作業場の戸棚の中で何かが開いた。",
     "Solving the buttons opened something inside the workshop cabinet.",
     "開いた戸棚から真鍮の鍵を取る。\\n@hint_brass_key",
     "Take the brass key from the open cabinet.\\n@hint_brass_key",
     "ke_get_brass_key", ""),
    ("s02_h03", "絵のタイル", "The picture tiles",
     "ギャラリーの額の絵はタイルがばらばらになっている。\\n2枚続けてタップすると入れ替わる。",
     "The picture in the gallery frame is made of jumbled tiles.\\nTapping two tiles one after the other swaps them.",
     "1枚目と2枚目を入れ替え、次に4枚目と3枚目を入れ替えると絵がそろう。",
     "Swap the first and the second tile, then the fourth and the third: the picture is whole.",
     "gimmick_tiles", ""),
    ("s02_h04", "机の錠", "The desk lock",
     "書斎の机には鍵穴がある。",
     "The desk in the study has a keyhole.",
     "真鍮の鍵を選んだまま、書斎の机の錠をタップする。\\n@hint_brass_key",
     "Select the brass key and tap the lock of the desk in the study.\\n@hint_brass_key",
     "ke_desk_unlocked", ""),
    ("s02_h05", "金庫", "The safe",
     "金庫には数字のキーがある。\\n机の引き出しにあったカードを読んでみよう。",
     "The safe has number keys.\\nRead the card from the desk drawer.",
     "カードの番号どおり、3、1、4、1 と押すと金庫が開く。",
     "Press 3, 1, 4, 1 as the card reads: the safe opens.",
     "gimmick_keypad", ""),
    ("s02_h06", "ダイヤルの箱", "The dial box",
     "金庫の中の箱を持ち物から調べよう。\\nダイヤルの数字は、カードの裏に書いてあった。",
     "Inspect the box from the safe in your items.\\nThe dial numbers were on the back of the card.",
     "箱のダイヤルを 2、0、3 に合わせて確かめ、ふたを開けて歯車を取る。",
     "Set the box's dials to 2, 0, 3, check them, then open the lid and take the gear.",
     "ke_gear_taken", ""),
    ("s02_h07", "止まった時計", "The stopped clock",
     "作業場の時計は止まっている。\\n歯車が一つ足りないようだ。",
     "The clock in the workshop has stopped.\\nIt seems to be missing a gear.",
     "歯車を選んだまま作業場の時計をタップすると、時計が動き出す。",
     "Select the gear and tap the clock in the workshop: it starts ticking.",
     "ke_clock_started", ""),
    ("s02_h08", "脱出", "Escape",
     "時計が動き出した。あとは作業場の扉から外へ出るだけだ。",
     "The clock runs again. All that is left is to walk out through the workshop door.",
     "", "", "", ""),
]


def write(stage, rows):
    folder = os.path.join(ROOT, "content", "package-src", stage)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "hints.txt"), "w", encoding="utf-8", newline="\n") as f:
        for row in rows:
            assert len(row) == 9 and not any("\t" in c or "\n" in c for c in row), row
            f.write("\t".join(row) + "\n")


if __name__ == "__main__":
    write("K01_Atelier", K01_ATELIER)
    write("S02_Puzzles", S02_PUZZLES)
