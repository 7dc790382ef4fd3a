#!/usr/bin/perl
# Rewrites a ZIP without the extra fields that record who made it (the
# user and group ids of Info-ZIP's Unix fields 0x7875 "ux", 0x7855 "Ux"
# and 0x5855 "UX"), which libarchive, and so CPack, writes for every entry:
#   perl zip_without_owner.pl ZIP
#   perl zip_without_owner.pl --list ZIP
# The second form changes nothing: it prints every extra field of every
# entry, local and central, a line each: NAME, "local" or "central", the
# field's id (0x....) and its data in hex, or for the time field 0x5455
# the times it holds in seconds, for check-dist.sh.
# Every other byte stays as it was: the entries and their order, names,
# times (the 0x5455 field included), modes, attributes, compressed data
# and data descriptors. Only the lengths and offsets that the dropped
# bytes move are written anew. A ZIP this script does not understand
# (ZIP64, split, an extra field that does not parse) stops it.
use strict;
use warnings;

my %owner_field = (0x7875 => 1, 0x7855 => 1, 0x5855 => 1);
my $list = @ARGV && $ARGV[0] eq '--list' && shift @ARGV;
my $path = shift @ARGV or die "usage: zip_without_owner.pl [--list] ZIP\n";
open(my $in, '<:raw', $path) or die "$path: $!\n";
my $zip = do { local $/; <$in> };
close $in;

sub fail { die "$path: $_[0]\n" }

# The end of the central directory: the last signature that a comment of
# the length it gives ends the file after.
my $end = rindex($zip, "PK\x05\x06");
fail('no end of central directory') if $end < 0;
my ($disk, $cd_disk, $disk_entries, $entries, $cd_size, $cd_offset, $comment_length) =
  unpack('v v v v V V v', substr($zip, $end + 4, 18));
fail('the end record is not the last thing in the file')
  if $end + 22 + $comment_length != length $zip;
fail('a split or ZIP64 archive')
  if $disk || $cd_disk || $disk_entries != $entries || $entries == 0xFFFF
  || $cd_offset == 0xFFFFFFFF || $cd_offset + $cd_size != $end;

# EXTRA without its owner fields; with --list, its fields printed, as
# those of NAME's WHERE ("local" or "central") header.
sub without_owner {
  my ($extra, $name, $where) = @_;
  my $kept = '';
  while (length $extra) {
    fail('an extra field cut short') if length $extra < 4;
    my ($id, $size) = unpack('v v', $extra);
    fail('an extra field cut short') if length $extra < 4 + $size;
    my $data = substr($extra, 4, $size);
    if ($list) {
      # 0x5455: a byte of flags, then as many 32-bit times as it holds.
      my $shown = $id == 0x5455 && $size >= 1 && ($size - 1) % 4 == 0
        ? join(' ', unpack('V*', substr($data, 1))) : unpack('H*', $data);
      printf "%s\t%s\t0x%04x\t%s\n", $name, $where, $id, $shown;
    }
    $kept .= substr($extra, 0, 4 + $size) unless $owner_field{$id};
    $extra = substr($extra, 4 + $size);
  }
  return $kept;
}

my @central;
my $at = $cd_offset;
for (1 .. $entries) {
  fail('a central directory entry without its signature')
    unless substr($zip, $at, 4) eq "PK\x01\x02";
  my @field = unpack('V v v v v v v V V V v v v v v V V', substr($zip, $at, 46));
  my ($name_length, $extra_length, $comment_length, $local) = @field[10, 11, 12, 16];
  push @central, {
    head => substr($zip, $at, 28),    # up to the name's length
    tail => substr($zip, $at + 34, 8),    # disk number and attributes
    name => substr($zip, $at + 46, $name_length),
    extra => without_owner(substr($zip, $at + 46 + $name_length, $extra_length),
      substr($zip, $at + 46, $name_length), 'central'),
    comment => substr($zip, $at + 46 + $name_length + $extra_length, $comment_length),
    local => $local,
  };
  $at += 46 + $name_length + $extra_length + $comment_length;
}
fail('the central directory is not as long as it says') if $at != $end;

# The entries in the order they are stored; each one's data and data
# descriptor run to the next one's local header.
my @stored = sort { $a->{local} <=> $b->{local} } @central;
fail('bytes before the first entry') if $stored[0]{local} != 0;
my $out = '';
for my $i (0 .. $#stored) {
  my $entry = $stored[$i];
  my $local = $entry->{local};
  my $next = $i < $#stored ? $stored[$i + 1]{local} : $cd_offset;
  fail("no local header at $local") unless substr($zip, $local, 4) eq "PK\x03\x04";
  my ($name_length, $extra_length) = unpack('v v', substr($zip, $local + 26, 4));
  my $data = $local + 30 + $name_length + $extra_length;
  fail("the entry at $local overruns the next") if $data > $next;
  my $extra = without_owner(substr($zip, $local + 30 + $name_length, $extra_length),
    substr($zip, $local + 30, $name_length), 'local');
  $entry->{local} = length $out;
  $out .= substr($zip, $local, 26) . pack('v v', $name_length, length $extra)
    . substr($zip, $local + 30, $name_length) . $extra . substr($zip, $data, $next - $data);
}

my $new_cd_offset = length $out;
for my $entry (@central) {
  $out .= $entry->{head}
    . pack('v v v', length $entry->{name}, length $entry->{extra}, length $entry->{comment})
    . $entry->{tail} . pack('V', $entry->{local})
    . $entry->{name} . $entry->{extra} . $entry->{comment};
}
$out .= substr($zip, $end, 12) . pack('V V', length($out) - $new_cd_offset, $new_cd_offset)
  . substr($zip, $end + 20);
exit 0 if $list;

open(my $result, '>:raw', "$path.tmp") or die "$path.tmp: $!\n";
print $result $out or die "$path.tmp: $!\n";
close $result or die "$path.tmp: $!\n";
rename("$path.tmp", $path) or die "$path: $!\n";
