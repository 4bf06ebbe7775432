#!/usr/bin/perl
# Generates the expected results of regex_perl_test.cpp with Perl itself.
# Subjects and expressions are Unicode strings (the test file is UTF-8 and is
# compiled to CP932), so Perl works on characters as our front end does.
use strict; use warnings; use utf8;
binmode STDOUT, ':encoding(UTF-8)';
sub cq { my $s = shift; $s =~ s/\\/\\\\/g; $s =~ s/"/\\"/g; $s =~ s/\r/\\r/g; $s =~ s/\n/\\n/g; $s =~ s/\t/\\t/g; return "\"$s\""; }
my @match = (
  ['abc123def45', '(\d+)'], ['abc123def45', 'm/(\d)(\d)?/g'], ['abc', '(\d+)'], ['Hello World', 'm/w(or)/i'],
  ["a\nb\nc", 'm/^b$/'], ["a\nb\nc", 'm/^b$/m'], ["a\nb", 'm/a.b/'], ["a\nb", 'm/a.b/s'],
  ['foo=1, bar=22', 'm/(\w+)=(\d+)/g'], ['aaa', 'm/a*?/g'], ['xyz', 'm/(a)|(x)/'], ['2003/11/18', '(\d+)/(\d+)/(\d+)'],
  ['表計算ソフト', '(ソ.)'], ['表計算ソフト', 'm/表(.+)ソ/'], ['ｱｲｳ表示ソ\\', 'm/(.)\\\\/'], ['ソ表\\', 'm/\\\\/g'],
  ['日本語テキスト', 'm/([ァ-ヶ]+)/'], ['漢字かなカナ', 'm/([ぁ-ん]+)/'], ['あいうえお', 'm/./g'], ['ａｂｃ', 'm/(ｂ)/'],
  ['x表y', 'm/x(.)y/'], ['price: 1,234円', 'm/([\d,]+)円/'], ['a.b.c', 'm/\./g'], ['a b  c', 'm/\s+/g'],
  ['ABC', 'm{b}i'], ['abc', 'm#(b)(c)#'], ['main', 'main'], ['tel 03-1234-5678', '(\d+)-(\d+)-(\d+)'],
);
my @subst = (
  ['aaa', 's/a/b/g'], ['aaa', 's/a/b/'], ['abc', 's/x/y/g'], ['axxb', 's/x*/-/g'], ['abc', 's/x*/-/g'],
  ['2003/11/18', 's/(\d+)\/(\d+)\/(\d+)/$3-$2-$1/'], ['Hello', 's/l/[$&]/g'], ['abc', 's/b/<$`|$\'>/'],
  ['hello world', 's/(\w+)/<\1>/g'], ['a.b', 's/\./\\\\/g'], ['line', 's/$/\n/'], ['ABCabc', 's/b/X/gi'],
  ['表計算ソフト', 's/ソ/そ/'], ['表計算ソフト', 's/(.)/[$1]/g'], ['ソ\\ソ', 's/\\\\/\//g'], ['ｱｲｳ', 's/ｲ/イ/'],
  ['a,b,,c', 's{,}{;}g'], ['x', 's/x/${1}y/'], ['ab', 's/(a)(b)/$2$1/'], ['日本', 's/本/$&$&/'],
);
my @split = (
  ['a,b,,c', ','], ['a,b,c,,', ','], [',a', ','], ['a1b22c', '\d+'], ['abc', ''], ['axxb', 'x*'], ['', ','],
  ['表,ソ,\\', ','], ['あいう', ''], ['a b  c', '\s+'], ['aXbxc', 'm/x/i'], ['a--b', '-'],
);
my @trans = (
  ['hello', 'tr/a-z/A-Z/'], ['hello', 'tr/lo/01/'], ['hello', 'tr/a-y/b-z/'], ['hello', 'tr/l//d'], ['aabbcc', 'tr/a-c//s'],
  ['hello world', 'tr/a-z//cd'], ['hello  world', 'tr/a-zA-Z/ /cs'], ['abc', 'tr/abc/x/'], ['abc', 'tr/abc/x/d'],
  ['あいう', 'tr/あ-ん/ア-ン/'], ['表ソ\\', 'tr/\\\\/￥/'], ['カタカナ', 'y/カ/か/'],
);
sub mexpr { my $e = shift; return $e =~ /^m(\W)/ ? $e : "m{$e}"; }
print "// match\n";
for my $c (@match) {
  my ($s, $e) = @$c; my $pe = mexpr($e);
  my $loop = $pe =~ /g\w*$/ ? 'while' : 'if';
  my $f = eval "sub { my \$x = shift; my \@o; $loop (\$x =~ $pe) { push \@o, map { defined \$-[\$_] ? substr(\$x, \$-[\$_], \$+[\$_] - \$-[\$_]) : '' } 0..\$#+; } return \@o; }" or die "$pe: $@";
  my @out = $f->($s);
  print "    {", cq($s), ", ", cq($e), ", ", cq(join('', map { "$_\r\n" } @out)), ", ", scalar(@out), "},\n";
}
print "// subst\n";
for my $c (@subst) {
  my ($s, $e) = @$c; my $t = $s; my $n = eval "\$t =~ $e"; die "$e: $@" if $@;
  print "    {", cq($s), ", ", cq($e), ", ", cq($t), ", ", ($n ? 1 : 0), "},\n";
}
print "// split\n";
for my $c (@split) {
  my ($s, $e) = @$c; my $pe = mexpr($e);
  my @p = eval "split($pe, \$s, 1000)"; die "$pe: $@" if $@;
  print "    {", cq($s), ", ", cq($e), ", ", cq(join('', map { "$_\r\n" } @p)), ", ", scalar(@p), "},\n";
}
print "// trans\n";
for my $c (@trans) {
  my ($s, $e) = @$c; my $t = $s; eval "\$t =~ $e"; die "$e: $@" if $@;
  print "    {", cq($s), ", ", cq($e), ", ", cq($t), "},\n";
}
