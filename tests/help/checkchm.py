#!/usr/bin/env python3
"""The compiled help as a reader gets it: extracted from brivane.chm with a CHM library
(extract_chmLib, Debian's libchm-bin), every page of the project is in it, and every
link, picture, style sheet, contents entry and index entry resolves to a file of the
help, and to an anchor of that page where it names one. Every page is in the contents.

Usage: checkchm.py EXTRACT_CHMLIB BRIVANE.CHM BRIVANE.HHP
"""
import html.parser
import os
import re
import subprocess
import sys
import tempfile
import urllib.parse


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.refs, self.anchors, self.params = [], set(), []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        for key in ('id', 'name'):
            if key in attrs and tag != 'param' and tag != 'meta':
                self.anchors.add(attrs[key])
        for key in ('href', 'src'):
            if key in attrs:
                self.refs.append((tag, attrs[key]))
        if tag == 'param':
            self.params.append((attrs.get('name', ''), attrs.get('value', '')))


def parse(path, encoding):
    page = Page()
    with open(path, encoding=encoding) as f:
        page.feed(f.read())
    return page


def main():
    extract, chm, hhp = sys.argv[1:4]
    problems = []
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([extract, chm, out], check=True, stdout=subprocess.DEVNULL)
        files = {os.path.relpath(os.path.join(d, f), out).replace(os.sep, '/')
                 for d, _, names in os.walk(out) for f in names}
        listed = re.search(r'\[FILES\]\s*(.*?)(?:\n\[|\Z)', open(hhp, encoding='cp1252').read(),
                           re.S).group(1).split()
        for name in listed:
            if name not in files:
                problems.append('%s is not in the compiled help' % name)
        pages = {f: parse(os.path.join(out, f), 'utf-8') for f in files if f.endswith('.html')}

        def resolve(where, ref):
            url = urllib.parse.urlsplit(ref)
            if url.scheme or url.netloc:
                problems.append('%s: %s leads out of the help' % (where, ref))
                return None
            target = urllib.parse.unquote(url.path)
            base = os.path.dirname(where) if where.endswith('.html') else ''
            target = os.path.normpath(os.path.join(base, target)).replace(os.sep, '/') if target \
                else where
            if target not in files:
                problems.append('%s: %s names no file of the help' % (where, ref))
                return None
            if url.fragment and (target not in pages or url.fragment not in pages[target].anchors):
                problems.append('%s: %s names no anchor of %s' % (where, ref, target))
            return target

        for name, page in sorted(pages.items()):
            for tag, ref in page.refs:
                resolve(name, ref)
        in_contents = set()
        for sitemap in ('brivane.hhc', 'brivane.hhk'):
            if sitemap not in files:
                problems.append('%s is not in the compiled help' % sitemap)
                continue
            raw = open(os.path.join(out, sitemap), 'rb').read()
            try:
                raw.decode('cp1252')
            except UnicodeDecodeError:
                problems.append('%s is not Windows-1252 text' % sitemap)
            entries = parse(os.path.join(out, sitemap), 'cp1252').params
            names = [v for k, v in entries if k.lower() == 'name']
            locals_ = [v for k, v in entries if k.lower() == 'local']
            if not locals_:
                problems.append('%s has no entry' % sitemap)
            for n in names:
                if 'Ã' in n or '\ufffd' in n:
                    problems.append('%s: entry "%s" is garbled' % (sitemap, n))
            for ref in locals_:
                target = resolve(sitemap, ref)
                if sitemap == 'brivane.hhc' and target:
                    in_contents.add(target)
            print('%s: %d entries' % (sitemap, len(locals_)))
        for name in sorted(pages):
            if name not in in_contents:
                problems.append('%s is in no contents entry' % name)
        print('%d pages, %d links and pictures' % (len(pages), sum(len(p.refs) for p in pages.values())))
    for p in problems:
        print('PROBLEM: ' + p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
