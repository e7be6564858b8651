#!/bin/bash
# Run as root, zelto writes nothing where another user points it. The mail
# user (here: nobody) owns the spool directory that holds the inbound and
# the netmail directory, so it can put a link to a directory only root may
# write to in place of the inbound: root writes its packet there with the mail
# user's identity, so the packet is refused as it would be for the mail user,
# the netmail still goes out, and the exit code is 1. A way that every user
# may change (a directory of mode 0777 above the inbound) is refused with a
# clear message. The files root writes for the mail user belong to it. The
# report directory is treated alike.
# Usage: delivery_root.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
node=$fixtures/delivery/node
needs faketime
find_as_nobody
[ "$(id -u)" = 0 ] && [ -n "$as_nobody" ] || skip "needs root, setpriv and the user nobody"
make_work zelto-root
chmod 755 "$work"

# node NAME: the node directory $dir (root's), its spool owned by nobody
# holding in/ and net/, and a directory only root may write to.
node() {
  name=$1 dir=$work/$1
  mkdir -p "$dir/spool/in" "$dir/spool/net" "$dir/secret"
  chmod 700 "$dir/secret"
  chown -R nobody:"$(id -g nobody)" "$dir/spool"
  cp "$node/zelto.cfg" "$node/bink.log" "$dir/"
  sed -i "s|^INBOUNDDIR .*|INBOUNDDIR $dir/spool/in|; s|^NETMAILDIR .*|NETMAILDIR $dir/spool/net|" "$dir/zelto.cfg"
}
run() {
  (cd "$dir" && faketime -f '2026-12-15 14:07:33' "$zelto" >out.txt 2>err.txt </dev/null)
  rc=$?
}

node plain
run
[ "$rc" = 13 ] || bad "exit code $rc: $(cat "$dir/err.txt")"
[ "$(stat -c %U "$dir"/spool/in/*.pkt "$dir"/spool/net/2.msg | sort -u)" = nobody ] ||
  bad "mail files not the mail user's: $(ls -l "$dir"/spool/in "$dir"/spool/net)"

node link
$as_nobody sh -c "rm -r '$dir/spool/in' && ln -s '$dir/secret' '$dir/spool/in'"
run
[ "$rc" = 1 ] || bad "exit code $rc, expected 1"
[ -z "$(ls -A "$dir/secret")" ] || bad "root wrote behind the link: $(ls -A "$dir/secret")"
[ -e "$dir/spool/net/2.msg" ] || bad "the netmail was not written"
grep -qx "zelto: cannot create packet '$dir/spool/in/6b213b95.pkt': Permission denied" "$dir/err.txt" ||
  bad "standard error: $(cat "$dir/err.txt")"

# The same for the report directory: no report, lock or serial file behind the link.
node report-link
mkdir "$dir/spool/report" && chown nobody "$dir/spool/report"
echo "REPORTDIR $dir/spool/report" >>"$dir/zelto.cfg"
$as_nobody sh -c "rm -r '$dir/spool/report' && ln -s '$dir/secret' '$dir/spool/report'"
run
[ "$rc" = 1 ] || bad "exit code $rc, expected 1"
[ -z "$(ls -A "$dir/secret")" ] || bad "root wrote behind the link: $(ls -A "$dir/secret")"
grep -qx "zelto: cannot write into report directory '$dir/spool/report': Permission denied" "$dir/err.txt" ||
  bad "standard error: $(cat "$dir/err.txt")"

node open
chown root "$dir/spool" && chmod 0777 "$dir/spool"
run
[ "$rc" = 1 ] || bad "exit code $rc, expected 1"
[ -z "$(ls -A "$dir/spool/in" "$dir/spool/net" | grep -v : | grep .)" ] || bad "mail was written"
for kind in packet "netmail message"; do
  directory=$dir/spool/in/
  [ "$kind" = packet ] || directory=$dir/spool/net/
  grep -qxF "zelto: cannot create $kind in '$directory': '$dir/spool' may be changed by other users (mode 0777); refused when run as root" "$dir/err.txt" ||
    bad "standard error: $(cat "$dir/err.txt")"
done
finish
