#!/usr/bin/env python3
"""Reads the listing's font back as a browser lays the page out (Chromium's
computed style): --font in the inline and css formats, on whole pages, in a
linked style sheet, and in two css fragments of two fonts on one page, each
keeping its own; a page without --font keeps the browser's.

Usage: check_font.py CLI. Exit 77: no Chromium.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

PROBE = ('<script>document.body.setAttribute("data-fonts", Array.from(document.querySelectorAll("pre"))'
         '.map(p => getComputedStyle(p).fontFamily + " / " + getComputedStyle(p).fontSize).join(" | "));</script>')


def chromium():
    for name in ('chromium', 'chromium-browser'):
        if shutil.which(name):
            return shutil.which(name)
    return None


def fonts_of(browser, page, profile):
    """The computed font of every <pre> of the page, in order."""
    with open(page, encoding='utf-8') as f:
        text = f.read()
    with open(page, 'w', encoding='utf-8') as f:
        f.write(text.replace('</body>', PROBE + '</body>') if '</body>' in text else text + PROBE)
    args = [browser, '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync',
            '--user-data-dir=' + profile, '--dump-dom', 'file://' + page]
    if os.geteuid() == 0:
        args.insert(1, '--no-sandbox')
    dom = subprocess.run(args, capture_output=True, text=True, timeout=60).stdout
    found = re.search(r'data-fonts="([^"]*)"', dom)
    return found.group(1).replace('&quot;', '"').split(' | ') if found else None


def main():
    cli = sys.argv[1]
    browser = chromium()
    if not browser:
        print('Chromium is missing (Debian: chromium); skipping')
        return 77
    work = tempfile.mkdtemp(prefix='tessivo-font-')
    failures = []
    try:
        source = os.path.join(work, 'p.pas')
        with open(source, 'w') as f:
            f.write('program P;\nbegin\n  x := 1;\nend.\n')

        def page(name, *options):
            out = os.path.join(work, name)
            subprocess.run([cli, *options, source, '-o', out], check=True)
            return out

        profile = os.path.join(work, 'profile')
        expected = '"DejaVu Sans Mono", monospace / 13px'
        cases = [
            ('inline', page('inline.html', '--format', 'inline', '--font', 'DejaVu Sans Mono, monospace 13px'), [expected]),
            ('css', page('css.html', '--format', 'css', '--line-numbers', '--font', 'DejaVu Sans Mono, monospace 13px'),
             [expected]),
            ('style sheet', page('sheet.html', '--format', 'css', '--stylesheet', os.path.join(work, 'l.css'),
                                 '--font', 'DejaVu Sans Mono, monospace 13px'), [expected]),
        ]
        # Two css fragments of two fonts side by side keep theirs.
        first = page('a.frag', '--format', 'css', '--fragment', '--font', 'serif 20px')
        second = page('b.frag', '--format', 'css', '--fragment', '--font', 'monospace 9pt')
        both = os.path.join(work, 'both.html')
        with open(both, 'w', encoding='utf-8') as f:
            f.write('<!DOCTYPE html><html><head><meta charset="utf-8"><title>t</title></head><body>')
            for fragment in (first, second):
                with open(fragment, encoding='utf-8') as g:
                    f.write(g.read())
            f.write('</body></html>')
        cases.append(('two fragments', both, ['serif / 20px', 'monospace / 12px']))
        plain = fonts_of(browser, page('plain.html', '--format', 'css'), profile)
        for name, path, want in cases:
            got = fonts_of(browser, path, profile)
            if got != want:
                failures.append('%s: %s, not %s' % (name, got, want))
        if plain is None or plain == [expected]:
            failures.append('without --font: %s' % plain)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print('FAIL: ' + failure)
    print('%d failed' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
