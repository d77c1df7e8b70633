#!/usr/bin/env python3
"""Writes an XMLTV guide as Japanese tuner servers publish it, starting at a given moment:

    make_guide.py OUT START_EPOCH [CHANNELS] [DAYS] [OFFSET]

CHANNELS channels (default 3) with programmes of 30 to 60 minutes for DAYS days (default 1),
each with a description; times written with OFFSET (default +0900). OUT ending in .gz is
gzip-compressed. The programmes start on the half hour before START_EPOCH.
"""
import gzip
import sys
from datetime import datetime, timedelta, timezone
from xml.sax.saxutils import escape

NAMES = ["ＮＨＫ総合１・東京", "ＮＨＫＥテレ１東京", "日テレ", "テレビ朝日", "ＴＢＳ", "テレビ東京", "フジテレビ",
         "ＴＯＫＹＯ　ＭＸ"]
TITLES = ["ニュース７", "クローズアップ現代", "ドラマ１０「作りかけの家」", "きょうの料理", "ねほりんぱほりん",
          "ＮＨＫスペシャル　深海の巨大生物", "大河ドラマ　べらぼう", "ブラタモリ「京都・東山」", "天気予報",
          "プロフェッショナル　仕事の流儀", "ワールドビジネスサテライト", "アニメ　進撃の巨人〜最終章〜"]


def main():
    out, start = sys.argv[1], int(sys.argv[2])
    channels = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    days = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    offset = sys.argv[5] if len(sys.argv) > 5 else "+0900"
    sign = 1 if offset[0] == "+" else -1
    zone = timezone(sign * timedelta(hours=int(offset[1:3]), minutes=int(offset[3:5])))
    first = datetime.fromtimestamp(start - start % 1800 - 1800, zone)
    parts = ['<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE tv SYSTEM "xmltv.dtd">\n'
             '<tv generator-info-name="tivoket-tests">\n']
    for c in range(channels):
        name = NAMES[c % len(NAMES)] + ("" if c < len(NAMES) else str(c))
        parts.append(f'  <channel id="ch{c}.tivoket.test">\n    <display-name lang="ja">{escape(name)}</display-name>\n'
                     f'    <display-name>{c + 1}</display-name>\n  </channel>\n')
    fmt = "%Y%m%d%H%M%S %z"
    for c in range(channels):
        t, n = first, c
        while t < first + timedelta(days=days):
            length = timedelta(minutes=30 if n % 3 else 60)
            title = TITLES[n % len(TITLES)]
            desc = "番組の内容をお伝えします。" * 24
            parts.append(f'  <programme start="{t.strftime(fmt)}" stop="{(t + length).strftime(fmt)}" '
                         f'channel="ch{c}.tivoket.test">\n    <title lang="ja">{escape(title)}</title>\n'
                         f'    <desc lang="ja">{escape(desc)}</desc>\n    <category lang="ja">ドラマ</category>\n'
                         f'  </programme>\n')
            t += length
            n += 1
    parts.append("</tv>\n")
    data = "".join(parts).encode("utf-8")
    if out.endswith(".gz"):
        data = gzip.compress(data, mtime=0)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
