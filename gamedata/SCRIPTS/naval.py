# The scripts' set-up of a vessel a network game brings in from its server:
# every captain's vessel is one the player may pick as his target (his own
# is passed over when he picks).
import common.input


def initNaval(vessel):
    if vessel is None:
        return
    targets = common.input.targets
    targets[:] = [v for v in targets if common.input._alive(v)]
    if vessel not in targets:
        targets.append(vessel)
    print('naval: %s set up' % vessel.getName(), flush=True)
