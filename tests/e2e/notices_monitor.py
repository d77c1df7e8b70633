# Reads what dbus-monitor printed of a private bus and prints the notification traffic, one
# message a line, fields separated by tabs:
#   Notify  app  replaces_id  app_icon  summary  body  actions(,)  suppress-sound  timeout
#   NotifyReply  id
#   CloseNotification  id
#   ActionInvoked  id  key
#   NotificationClosed  id  reason
import re
import sys

HEAD = re.compile(r'^(method call|method return|signal|error) ')
VALUE = re.compile(r'^\s*(?:variant\s+)?(string|uint32|int32|boolean|byte) (.*)$')


def field(head, name):
    m = re.search(r'\b' + name + r'=(\S+)', head)
    return m.group(1).rstrip(';') if m else ''


def parse(lines):
    messages = []
    for line in lines:
        line = line.rstrip('\n')
        if HEAD.match(line):
            messages.append({'head': line, 'args': []})
        elif messages:
            messages[-1]['args'].append(line)
    return messages


# The top-level arguments of a message: a value, or the list of lines of a container.
def arguments(body):
    args, depth, current = [], 0, None
    for line in body:
        text = line.strip()
        if not text:
            continue
        opens = text.endswith('[') or text.endswith('(')
        closes = text in (']', ')')
        if depth == 0:
            if opens:
                current = []
                depth = 1
                continue
            m = VALUE.match(line)
            if m:
                value = m.group(2)
                args.append(value[1:-1] if m.group(1) == 'string' else value)
            continue
        if opens:
            depth += 1
        elif closes:
            depth -= 1
            if depth == 0:
                args.append(current)
                current = None
                continue
        current.append(line)
    return args


def strings(lines):
    out = []
    for line in lines:
        m = VALUE.match(line)
        if m and m.group(1) == 'string':
            out.append(m.group(2)[1:-1])
    return out


def hint(lines, key):
    for i, line in enumerate(lines):
        m = VALUE.match(line)
        if m and m.group(1) == 'string' and m.group(2) == '"%s"' % key:
            for after in lines[i + 1:]:
                v = VALUE.match(after)
                if v:
                    return v.group(2)
    return ''


def main(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        messages = parse(f)
    notify_calls = set()
    for m in messages:
        head = m['head']
        member = field(head, 'member')
        a = arguments(m['args'])
        if head.startswith('method call') and member == 'Notify' and len(a) >= 8:
            notify_calls.add((field(head, 'sender'), field(head, 'serial')))
            print('\t'.join(['Notify', a[0], a[1], a[2], a[3], a[4], ','.join(strings(a[5])),
                             hint(a[6], 'suppress-sound'), a[7]]))
        elif head.startswith('method return'):
            if (field(head, 'destination'), field(head, 'reply_serial')) in notify_calls and a:
                print('NotifyReply\t' + a[0])
        elif head.startswith('method call') and member == 'CloseNotification' and a:
            print('CloseNotification\t' + a[0])
        elif head.startswith('signal') and member in ('ActionInvoked', 'NotificationClosed') and len(a) >= 2:
            print('\t'.join([member, a[0], a[1]]))


if __name__ == '__main__':
    main(sys.argv[1])
